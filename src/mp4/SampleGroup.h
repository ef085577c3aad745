#pragma once

#include <deque>

#include <QDateTime>

#include "codec/ParameterSets.h"
#include "codec/SliceData.h"

namespace MP4 {

/// One sample of a track: a whole picture in Annex B form, or an AAC access unit.
struct RecordedSample {
    Sample data;
    bool bKeyFrame = false;
    /// How long after its decoding time the picture is shown. 0 unless the stream has B pictures.
    std::int32_t iCompositionOffset = 0;
};

/// Consecutive samples of one track that share one duration. A key frame always starts a group.
struct SampleGroup {
    std::uint32_t uiDeltaTime = 0;  ///< of each sample, in the track's time scale
    std::deque<RecordedSample> listSamples;
    QDateTime dtTimeStamp = QDateTime::currentDateTimeUtc();

    std::uint64_t Duration() const { return std::uint64_t{uiDeltaTime} * listSamples.size(); }
    bool StartsWithKeyFrame() const { return !listSamples.empty() && listSamples.front().bKeyFrame; }
};

using SampleGroups = std::deque<SampleGroup>;

/// The length of the groups in their track's time scale.
std::uint64_t GetDuration(const SampleGroups& groups);
/// The length of the groups in seconds; 0 for a time scale that is not above 0.
double GetTotalSampleGroupListTime(double dTimeScale, const SampleGroups& groups);
bool HasIDR(const SampleGroups& groups);
/// Removes the first sample, and the first group once it is empty. Gives the duration that went with it.
std::uint32_t RemoveFirstSmaple(SampleGroups& groups);

/// The picture with the known parameter sets in front of its own units.
Sample WithParameterSets(const SliceData& picture, const ParameterSets& sets);

/// The samples of one movie fragment.
struct Fragment {
    SampleGroups video;
    SampleGroups audio;
};

}  // namespace MP4
