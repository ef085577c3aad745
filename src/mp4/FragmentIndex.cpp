/*
 * Turns a fragmented recording into the opening boxes of an ordinary file and a list of the byte
 * stretches to copy behind them. ReadInitialization comes first, then ReadFragments, which has
 * Append gather each fragment's samples in `_video` and `_audio` and its stretch in
 * `listMediaData`. CompleteMovie comes last and moves the gathered lists into the sample tables.
 * Sample positions count from the start of the merged payload, not from the start of the source.
 */
#include "mp4/FragmentIndex.h"

#include "mp4/TrackBoxes.h"

namespace MP4 {
namespace {

BoxHeader ExpectHeader(BoxReader& source, const char* sType) {
    BoxHeader header = source.ReadHeader();
    if (header.sType != sType)
        throw MalformedBox(ErrorKind::InvalidData, "Unhandled mp4Box (in 1st reading): " + header.sType);
    return header;
}

/// Calls `visit` with each run of a fragment and its track, in the order of their samples in the media data.
template <class Visit>
void ForEachRun(MovieFragmentBox& fragment, Visit visit) {
    for (const TrackFragmentBox* trackFragment : {fragment.trackFragmentBoxVideo, fragment.trackFragmentBoxAudio}) {
        if (!trackFragment) continue;
        for (TrackFragmentRunBox* run : trackFragment->listTrackFragmentRunBox)
            visit(*run, trackFragment->bVideo ? Track::Video : Track::Audio);
    }
}

std::uint64_t SizeOf(const TrackFragmentRunBox& run) {
    std::uint64_t uiSize = 0;
    for (const auto& sample : run.listSampleRun) uiSize += sample.sample_size;
    return uiSize;
}

/// Drops the samples that do not lie whole in the first `uiAvailable` bytes of the fragment's media data.
void KeepWholeSamples(MovieFragmentBox& fragment, std::uint64_t uiAvailable) {
    // The end runs on across runs and tracks and never falls, so what is kept is a prefix. With
    // video samples of 400 and 300 bytes, audio samples of 50 and 50, and 720 bytes available, the
    // ends are 400, 700, 750 and 800: both video samples stay and the audio run becomes empty.
    std::uint64_t uiEnd = 0;
    ForEachRun(fragment, [&](TrackFragmentRunBox& run, Track) {
        std::size_t uiWhole = 0;
        for (const auto& sample : run.listSampleRun) {
            uiEnd += sample.sample_size;
            if (uiEnd <= uiAvailable) ++uiWhole;
        }
        run.listSampleRun.resize(uiWhole);
    });
}

void SetDuration(TrackBox& track, std::uint64_t uiDuration, std::uint32_t uiMovieTimeScale) {
    MediaHeaderBox* mediaHeader = track.mediaBox->mediaHeaderBox;
    if (!mediaHeader) return;
    mediaHeader->duration = uiDuration;
    // The media header counts in the track's own time scale, the track header in the movie's:
    // 270000 ticks at 90000 per second become 3000 at 1000.
    if (track.trackHeaderBox)
        track.trackHeaderBox->duration = Rescale(uiDuration, mediaHeader->timescale, uiMovieTimeScale);
}

}  // namespace

void FragmentIndex::ReadInitialization(BoxReader& source) {
    fileTypeBox.Load(source);
    movieBox.Load(source);
    if (!movieBox.bHaveFragment()) throw MalformedBox(ErrorKind::InvalidData, "The file is not a fragmented MP4 file.");
}

void FragmentIndex::ReadFragments(BoxReader& source) {
    try {
        while (source.Available() > 0) ReadFragment(source);
    } catch (const EndOfStream&) {
        // The recording was cut off; everything before the cut has been indexed.
    }
}

void FragmentIndex::ReadFragment(BoxReader& source) {
    MovieFragmentBox fragment;
    fragment.LoadBody(source, ExpectHeader(source, MovieFragmentBox::TYPE));
    if (!fragment.trackFragmentBoxVideo) throw MalformedBox(ErrorKind::InvalidData, "A fragment has no video.");

    // A damaged size would otherwise pass for a cut, or shift every later sample.
    const BoxHeader header = ExpectHeader(source, MediaDataBox::TYPE);
    std::uint64_t uiDescribed = 0;
    ForEachRun(fragment, [&](const TrackFragmentRunBox& run, Track) { uiDescribed += SizeOf(run); });
    // Compares the size that the header declares, not the bytes present, and has to run before the
    // trimming, which lowers the sum.
    if (source.Body(header).Remaining() != uiDescribed)
        throw MalformedBox(ErrorKind::InvalidData, "A fragment and its media data differ in size.");

    KeepWholeSamples(fragment, source.Available());
    // Comes before the skip, so that a skip ending in EndOfStream still leaves the whole samples
    // indexed.
    Append(fragment, source.Position());
    MediaDataBox().skipBody(source, header);
}

void FragmentIndex::Append(MovieFragmentBox& fragment, std::uint64_t uiPayloadOffset) {
    Extent payload{.uiOffset = uiPayloadOffset};
    // With 1000 bytes merged so far, a video run of 300 and an audio run of 50 start at 1000 and
    // 1300, and the merged size then becomes 1350.
    ForEachRun(fragment, [&](const TrackFragmentRunBox& run, Track track) {
        (track == Track::Video ? _video : _audio)
            .PopulateSampleTableLists(run, mediaDataBoxMerged.iMediaDataSize + payload.uiLength);
        payload.uiLength += SizeOf(run);
    });
    mediaDataBoxMerged.iMediaDataSize += payload.uiLength;
    listMediaData.push_back(payload);
}

bool FragmentIndex::CompleteMovie() {
    TrackBox* video = movieBox.trackBoxVideo;
    if (!movieBox.movieHeader || !video || !video->SampleTable()) return false;

    std::vector<ChunkOffsetBox*> chunkOffsetBoxes;
    const auto complete = [&](TrackBox& track, SampleLists& lists) {
        SetDuration(track, lists.Duration(), movieBox.movieHeader->timescale);
        chunkOffsetBoxes.push_back(&lists.PopulateSampleTableBoxes(*track.SampleTable()));
    };
    movieBox.movieHeader->duration = _video.Duration();
    complete(*video, _video);
    if (TrackBox* audio = movieBox.trackBoxAudio; audio && audio->SampleTable()) complete(*audio, _audio);
    // Goes before the placing, since it shortens the movie box that stands before the media data.
    movieBox.RemoveMovieExtendsBoxes();
    PlaceMediaData(fileTypeBox, movieBox, mediaDataBoxMerged, chunkOffsetBoxes);
    return true;
}

}  // namespace MP4
