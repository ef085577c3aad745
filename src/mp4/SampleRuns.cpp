/*
 * Turns sample groups into the two things a movie needs: a run entry for each sample, and its
 * bytes in the media data. Both are appended in the same order, which is what lets sizes alone
 * locate a sample within its chunk. Video is rewritten from start codes to length prefixes on the
 * way.
 */
#include "mp4/SampleRuns.h"

#include "codec/NALUnit.h"
#include "core/Log.h"

namespace MP4 {
namespace {

using Run = TrackFragmentRunBox;

/// The sample is shared with the player, so its start codes are stepped over and not removed.
Bytes LengthPrefixed(const SliceData& picture) {
    Bytes bytes;
    bytes.reserve(picture.getDataSizeTotal());
    for (const DataPacket& piece : picture.queueData) {
        const auto unit = NVTUtility::RemoveStartCode(piece.bytes());
        if (unit.empty()) continue;
        // A unit of 100 bytes takes up 104 here, so the sample's size must be taken from the
        // result and not from the picture.
        AppendNumber(bytes, unit.size(), 4);
        AppendBytes(bytes, unit);
    }
    return bytes;
}

}  // namespace

std::uint64_t AddSamples(Track track, const SampleGroups& groups, Run& run, MediaDataBox& mediaData) {
    const bool bVideo = track == Track::Video;
    // The flags say which fields the entries of the run carry.
    run.flags = Run::kSampleDuration | Run::kSampleSize | (bVideo ? Run::kSampleFlags : 0);

    std::uint64_t uiTotal = 0;
    for (const SampleGroup& group : groups) {
        for (const RecordedSample& sample : group.listSamples) {
            Bytes bytes = !sample.data ? Bytes() : bVideo ? LengthPrefixed(*sample.data) : sample.data->getData();
            // Covers a null sample as well as one without units. It is skipped before either list
            // grows, so entries and data stay in step.
            if (bytes.empty()) {
                PCLUtility::AddLog(bVideo ? "abData.Length == 0 in FinishRecording()"
                                          : "a(abData == null || abData.Length == 0) in FinishRecording(). abData: ");
                continue;
            }
            run.listSampleRun.push_back(
                {.sample_duration = group.uiDeltaTime,
                 .sample_size = static_cast<std::uint32_t>(bytes.size()),
                 .sample_flags = sample.bKeyFrame ? Run::SampleRun::kKeyFrame : Run::SampleRun::kOtherFrame,
                 .sample_composition_time_offset = sample.iCompositionOffset});
            // One offset that is not 0 turns the field on for the whole run; version 1 makes it
            // signed.
            if (sample.iCompositionOffset != 0) {
                run.flags |= Run::kSampleCompositionTimeOffset;
                run.version = 1;
            }
            // Has to be counted before the move, which gives the bytes away.
            uiTotal += bytes.size();
            mediaData.listDataList.push_back(std::move(bytes));
        }
    }
    run.sample_count = static_cast<std::uint32_t>(run.listSampleRun.size());
    return uiTotal;
}

}  // namespace MP4
