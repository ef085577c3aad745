/*
 * Turns the runs of a track into the tables of an ordinary file and then fixes where its chunks
 * lie. Runs are gathered first, the lists are moved into the boxes once, and PlaceMediaData
 * follows when all boxes are complete. Until that last step the chunk offsets are relative to the
 * media data.
 */
#include "mp4/SampleLists.h"

#include <algorithm>

namespace MP4 {

void SampleLists::PopulateSampleTableLists(const TrackFragmentRunBox& run, std::uint64_t uiOffset) {
    // Players take a chunk without samples for a damaged file.
    if (run.listSampleRun.empty()) return;

    _listChunkOffset.push_back(uiOffset);
    // The offset is already in the list, so its size is the chunk's number, counted from 1.
    _listSampleToChunk.push_back({.first_chunk = static_cast<std::uint32_t>(_listChunkOffset.size()),
                                  .samples_per_chunk = static_cast<std::uint32_t>(run.listSampleRun.size())});

    for (std::size_t i = 0; i < run.listSampleRun.size(); ++i) {
        const auto& sample = run.listSampleRun[i];
        _uiDuration += sample.sample_duration;
        _listSampleSize.push_back(sample.sample_size);
        // The size list spans all runs, so its length is this sample's number within the track,
        // counted from 1.
        if (run.IsSyncSample(i)) _listSampleNumber.push_back(static_cast<std::uint32_t>(_listSampleSize.size()));

        // Durations of 3000, 3000 and 3600 give the entries 2 x 3000 and 1 x 3600. A run begins
        // its own entry even when the duration goes on unchanged, which also keeps `back` off an
        // empty list.
        if (i == 0 || _listTimeToSample.back().sample_delta != sample.sample_duration)
            _listTimeToSample.push_back({.sample_delta = sample.sample_duration});
        ++_listTimeToSample.back().sample_count;

        const std::int32_t iOffset = sample.sample_composition_time_offset;
        if (_listCompositionOffset.empty() || _listCompositionOffset.back().sample_offset != iOffset)
            _listCompositionOffset.push_back({.sample_offset = iOffset});
        ++_listCompositionOffset.back().sample_count;
    }
}

// The lists are empty afterwards, so this ends the gathering; only the duration can still be asked
// for.
ChunkOffsetBox& SampleLists::PopulateSampleTableBoxes(SampleTableBox& table) {
    table.RemoveTables();
    table.Add<TimeToSampleBox>().listTimeToSample = std::move(_listTimeToSample);
    // Without the table, pictures are shown at their decoding times, so a list of zeros can be
    // left out.
    if (std::ranges::any_of(_listCompositionOffset, [](const auto& entry) { return entry.sample_offset != 0; }))
        table.Add<CompositionOffsetBox>().listCompositionOffset = std::move(_listCompositionOffset);
    table.Add<SampleSizeBox>().listSampleSize = std::move(_listSampleSize);
    table.Add<SampleToChunkBox>().listSampleToChunk = std::move(_listSampleToChunk);
    auto& chunkOffsets = table.Add<ChunkOffsetBox>();
    chunkOffsets.listChunkOffset = std::move(_listChunkOffset);
    // Without this table every sample is a sync sample, as all audio samples are.
    if (_track == Track::Video) table.Add<SyncSampleBox>().listSampleNumber = std::move(_listSampleNumber);
    return chunkOffsets;
}

void PlaceMediaData(FileTypeBox& fileType, MovieBox& movie, MediaDataBox& mediaData,
                    const std::vector<ChunkOffsetBox*>& chunkOffsetBoxes) {
    // Shifting can take an offset past 32 bits, which widens its table, which shifts the media data again.
    for (std::uint64_t uiPlacedAt = 0;;) {
        // With 800 bytes in front of the data, offsets 0 and 1000 become 800 and 1800. If a table
        // of two entries then widens, the start moves by 8 and the next round adds just those 8.
        // Tables only ever widen here, so the start settles.
        const std::uint64_t uiStart = fileType.Length() + movie.Length() + mediaData.HeaderLength();
        if (uiStart == uiPlacedAt) return;
        for (ChunkOffsetBox* box : chunkOffsetBoxes) {
            for (std::uint64_t& uiOffset : box->listChunkOffset) uiOffset += uiStart - uiPlacedAt;
        }
        uiPlacedAt = uiStart;
    }
}

}  // namespace MP4
