/*
 * Writes a recording piece by piece: first the file type and movie boxes, then one movie fragment
 * box and one media data box per call of AddMP4Fragment. StartFragmentedMP4 runs the first step on
 * a worker and turns its exceptions into a log entry, a message and false. WriteInitialization has
 * to succeed before fragments can carry audio, because `_format` is set only at its end. A
 * fragment is built in memory before any of it is written, and a failed write is cut back to where
 * the fragment began.
 */
#include "mp4/FragmentedFile.h"

#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "mp4/MovieBoxes.h"
#include "mp4/OutputFile.h"
#include "mp4/SampleRuns.h"
#include "mp4/TrackBoxes.h"
#include "platform/Async.h"

namespace MP4 {
namespace {

void AddAudioTrack(MovieBox& movie, const StreamFormat& format, SimpleLogger& logger) {
    const AudioFormat& audio = format.audio;
    // When there is no track to add, the other branches only log why: no codec name, a faulty AAC
    // configuration, or AAC without one. A named codec other than AAC passes without an entry.
    if (audio.HasTrack()) {
        movie.Add<TrackBox>().Configure(Track::Audio, format);
        logger.AddLog("Finished configuring boxTrackAudio.  Adding it to boxMovie.");
        PCLUtility::AddLog("Finished adding boxTrackAudio.");
        logger.AddLog("Finished adding boxTrackAudio.  Setting bHasAudio to true.");
    } else if (audio.AudioEncodingCommonName.isEmpty()) {
        PCLUtility::AddLog("No audio for this fragmented MP4 file. ");
    } else if (const QString sFault = audio.AudioSpecificConfigFault(); audio.IsAAC() && !sFault.isEmpty()) {
        PCLUtility::AddLog("The sound is not recorded: " + sFault);
    } else if (audio.IsAAC()) {
        PCLUtility::AddLog(
            "rtspDecoder.HEAACwf?.baAudioSpecificConfig is null. This is possible for malformed AAC part of the "
            "DESCRIBE response.  rtspDecoder.HEAACwf: " +
            (audio.HEAACwf ? audio.HEAACwf->ToHexString() : QString()));
    }
}

/// Adds one track's share of a fragment. Its data offset counts from the start of the media data box.
TrackFragmentBox& AddTrackFragment(MovieFragmentBox& movieFragment, MediaDataBox& mediaData, Track track,
                                   const SampleGroups& groups) {
    auto& trackFragment = movieFragment.Add<TrackFragmentBox>();
    auto& header = trackFragment.Add<TrackFragmentHeaderBox>();
    // Add only puts the child in `listChildren`; the typed pointers have to be set by hand, and
    // AddMP4Fragment later reaches the header and the run through them.
    trackFragment.trackFragmentHeaderBox = &header;
    header.flags = TrackFragmentHeaderBox::kBaseDataOffset;
    header.track_ID = TrackID(track);
    // Taken before the samples go in, so it names where this track's first byte will land: 8 for
    // the video, behind the header of an empty box, and 5008 for the audio after 5000 bytes of
    // video.
    header.base_data_offset = mediaData.Length();

    auto& run = trackFragment.Add<TrackFragmentRunBox>();
    trackFragment.listTrackFragmentRunBox.push_back(&run);
    PCLUtility::AddTempLog(QString(track == Track::Video ? "Video %1" : "Audio %1").arg(PCLUtility::iTemp.load()));
    const std::uint64_t uiBytes = AddSamples(track, groups, run, mediaData);
    if (track == Track::Video) PCLUtility::iTemp += static_cast<int>(uiBytes);
    return trackFragment;
}

}  // namespace

FragmentedFile::FragmentedFile(const QString& sPath) : _file(std::make_unique<OutputFile>(sPath)) {}

// Defined here because the header only declares OutputFile, and the unique_ptr needs the complete
// type to delete it.
FragmentedFile::~FragmentedFile() = default;

OutputFile& FragmentedFile::File() {
    if (!_file) throw Error(ErrorKind::InvalidArgument, "The recording file has been closed.");
    return *_file;
}

void FragmentedFile::Close() {
    _file.reset();
}

void FragmentedFile::WriteInitialization(const StreamFormat& format, SimpleLogger& logger) {
    logger.AddLog(QString("Creating boxMovie.  iWidth: %1 iHeight: %2").arg(format.iWidth).arg(format.iHeight));
    MovieBox movie;
    movie.Add<MovieHeader>(VIDEO_TIME_SCALE, 0);
    logger.AddLog("Creating boxTrackVideo.");
    movie.Add<TrackBox>().Configure(Track::Video, format);
    logger.AddLog("Finished adding boxTrackVideo.");
    AddAudioTrack(movie, format, logger);
    // This box marks the file as fragmented; FragmentIndex refuses a movie box without it.
    movie.Add<MovieExtendsBox>(format.audio.HasTrack());

    FileTypeBox().Write(File());
    movie.Write(File());
    File().Flush();
    // Set after the flush, so that a failed write does not declare a format that the file lacks.
    _format = format;
}

void FragmentedFile::AddMP4Fragment(const Fragment& fragment, SimpleLogger& logger) {
    logger.AddLog("Starting");
    OutputFile& file = File();
    const std::uint64_t uiStart = file.Size();
    logger.AddLog("Stream sought to end");

    MovieFragmentBox movieFragment;
    // The member takes the new number only after the write, so a failed fragment's number is used
    // again and the sequence has no gap.
    const std::uint32_t uiSequence = _uiMovieFragmentHeaderSequence + 1;
    movieFragment.Add<MovieFragmentHeaderBox>().sequence_number = uiSequence;
    PCLUtility::AddTempLog(QString("------Fragment %1-----").arg(uiSequence));
    logger.AddLog("Added MovieFragmentHeaderBox");

    logger.AddLog("Getting the first sample");
    if (fragment.video.empty() || fragment.video.front().listSamples.empty() ||
        !fragment.video.front().listSamples.front().data)
        throw Error(ErrorKind::InvalidArgument, "A fragment begins with no picture.");
    logger.AddLog("Got the first sample data");
    // Every run entry carries its own sample's flags, the first one's among them.
    logger.AddLog("Set trackFragmentRunBox.first_sample_flags");
    // Nothing to add: the sample description holds the parameter sets, and a key frame after a change its own.
    logger.AddLog("Adding SPS and PPS if needed");

    MediaDataBox mediaData;
    logger.AddLog("Adding video samples");
    std::vector trackFragments{&AddTrackFragment(movieFragment, mediaData, Track::Video, fragment.video)};
    logger.AddLog(QString("Added video samples. Sample count: %1")
                      .arg(trackFragments.front()->listTrackFragmentRunBox.front()->sample_count));
    if (_format && _format->audio.HasTrack() && !fragment.audio.empty()) {
        logger.AddLog("Adding audio samples");
        trackFragments.push_back(&AddTrackFragment(movieFragment, mediaData, Track::Audio, fragment.audio));
        logger.AddLog("Added audio samples. ");
    }

    // Both track fragments must be complete here, since each lengthens the movie fragment box. The
    // offsets are fields of fixed size, so changing them leaves that length right. With the file
    // at 10000 bytes and a box of 600, the media data box starts at 10600 and the video offset 8
    // becomes 10608.
    const std::uint64_t uiMediaDataStart = uiStart + movieFragment.Length();
    for (TrackFragmentBox* trackFragment : trackFragments)
        trackFragment->trackFragmentHeaderBox->base_data_offset += uiMediaDataStart;

    logger.AddLog("Writing movieFragmentBox and mediaDataBox to stream");
    // The flush belongs inside, as OutputFile buffers small writes and may meet the error only
    // there.
    try {
        movieFragment.Write(file);
        mediaData.Write(file);
        file.Flush();
    } catch (const std::exception&) {
        // Half a fragment would hide all later ones from a reader.
        file.Truncate(uiStart);
        throw;
    }
    _uiMovieFragmentHeaderSequence = uiSequence;
}

}  // namespace MP4

Task<bool> Utility::StartFragmentedMP4(std::shared_ptr<MP4::FragmentedFile> stream, MP4::StreamFormat format) {
    SimpleLogger logger("StartFragmentedMP4");
    PCLUtility::AddLog("Starting fragmented MP4...");
    PCLUtility::ClearTempLog();

    const auto sFailed =
        QString("Starting recording failed.  Width: %1 Height: %2").arg(format.iWidth).arg(format.iHeight);
    if (format.iWidth <= 0 || format.iHeight <= 0) {
        ShowMessageAsync(sFailed);
        co_return false;
    }
    if (!stream) {
        PCLUtility::AddLog("Unable to create a stream to write to the video file.");
        co_return false;
    }

    try {
        // The captured references hold because `stream`, `format` and `logger` live in the
        // coroutine's frame, which waits here for the worker.
        co_await RunOnWorker([&] { stream->WriteInitialization(format, logger); });
        PCLUtility::AddLog("Finished writing fMP4 initialization data.");
        co_return true;
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::InvalidData)
            PCLUtility::AddLogEx(ex);  // the camera's parameter sets
        else
            LogOrReport(logger.GetLog(), ex);
        ShowMessageAsync(sFailed + NL + MessageOf(ex));
        co_return false;
    }
}
