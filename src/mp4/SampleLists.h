#pragma once

#include "mp4/FragmentBoxes.h"
#include "mp4/MovieBoxes.h"
#include "mp4/SampleTableBoxes.h"

namespace MP4 {

/// The index of one track of an ordinary file, gathered run by run. Each run becomes one chunk.
class SampleLists {
public:
    explicit SampleLists(Track track) : _track(track) {}

    /// Appends a run whose first sample lies `uiOffset` bytes into the file's media data.
    void PopulateSampleTableLists(const TrackFragmentRunBox& run, std::uint64_t uiOffset);
    /// Moves the lists into the tables of `table`, replacing those that it has. Gives the box of the chunk offsets.
    ChunkOffsetBox& PopulateSampleTableBoxes(SampleTableBox& table);

    /// In the track's time scale.
    std::uint64_t Duration() const { return _uiDuration; }

private:
    Track _track;
    std::uint64_t _uiDuration = 0;
    std::vector<TimeToSample> _listTimeToSample;
    std::vector<CompositionOffset> _listCompositionOffset;
    std::vector<std::uint32_t> _listSampleSize;
    std::vector<SampleToChunk> _listSampleToChunk;
    std::vector<std::uint64_t> _listChunkOffset;
    std::vector<std::uint32_t> _listSampleNumber;
};

/// Makes chunk offsets that count from the start of the media data count from the start of a file of these three
/// boxes.
void PlaceMediaData(FileTypeBox& fileType, MovieBox& movie, MediaDataBox& mediaData,
                    const std::vector<ChunkOffsetBox*>& chunkOffsetBoxes);

}  // namespace MP4
