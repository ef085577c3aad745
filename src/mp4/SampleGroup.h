#pragma once

#include <deque>

#include <QDateTime>

#include "codec/ParameterSets.h"
#include "codec/SliceData.h"

namespace MP4 {

/// Of a picture that follows a key frame in decoding order and is shown before it.
enum class LeadingPicture : std::uint8_t {
    No,
    Decodable,
    /// Refers to pictures before the key frame, so it cannot be decoded where that key frame begins a file.
    RefersBack,
};

/// One sample of a track: a whole picture in Annex B form, or an AAC access unit.
struct RecordedSample {
    Sample data;
    bool bKeyFrame = false;
    LeadingPicture leading = LeadingPicture::No;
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

/// Leaves out the leading pictures of the first key frame that refer back past it, for which a file that begins there
/// has nothing to decode. Their durations go to the picture before each, so that no other is shown at another time.
void LeaveOutUndecodableLeading(SampleGroups& groups);

/// The picture with the known parameter sets in front of its own units.
Sample WithParameterSets(const SliceData& picture, const ParameterSets& sets);

/// The samples of one movie fragment.
struct Fragment {
    SampleGroups video;
    SampleGroups audio;
};

}  // namespace MP4
