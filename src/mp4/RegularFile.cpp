/*
 * Builds a whole MP4 file in memory, then writes it front to back. FinishRecording readies the
 * first picture, has a RegularMovie built on a worker, opens the output and has the boxes written.
 * A track passes through AddTrack, which turns sample groups into media data, a run and then
 * sample tables. Chunk offsets count from the media data until both tracks are in, because the
 * index lies in front of the data and its size moves them.
 */
#include "mp4/RegularFile.h"

#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "core/Retry.h"
#include "mp4/OutputFile.h"
#include "mp4/SampleLists.h"
#include "mp4/SampleRuns.h"
#include "mp4/TrackBoxes.h"
#include "platform/Async.h"

namespace MP4 {
namespace {

/// The boxes of an ordinary file.
class RegularMovie {
public:
    RegularMovie(const StreamFormat& format, const Fragment& samples) {
        _movie.Add<MovieHeader>(VIDEO_TIME_SCALE, GetDuration(samples.video));
        AddTrack(Track::Video, format, samples.video);
        PCLUtility::AddLog(
            QString("Adding audio track. rtspDecoder.listSampleGroupsAudio.Count: %1").arg(samples.audio.size()));
        if (format.audio.HasTrack() && !samples.audio.empty()) {
            PCLUtility::AddLog("Adding audio data.");
            PCLUtility::AddLog(
                QString("Adding audio media data.  listSampleGroupAudio.Count:%1").arg(samples.audio.size()));
            AddTrack(Track::Audio, format, samples.audio);
            PCLUtility::AddLog("Finished adding boxTrackAudio.");
        }
        // Has to follow the last track, since a box added to the movie afterwards would push the
        // media data back and leave the offsets wrong.
        PlaceMediaData(_fileType, _movie, _mediaData, _chunkOffsetBoxes);
        PCLUtility::AddLog("Finished creating boxMediaDataBox.");
    }

    void Write(OutputFile& file) {
        _fileType.Write(file);
        _movie.Write(file);
        _mediaData.Write(file);
        // Comes after all three boxes, so an exception from a write leaves the path untouched.
        file.Commit();
    }

private:
    // `_uiOffset` is where this track's chunk begins within the media data: after 1000 bytes of
    // video, the video chunk has offset 0 and the audio chunk 1000.
    void AddTrack(Track track, const StreamFormat& format, const SampleGroups& groups) {
        TrackFragmentRunBox run;
        const std::uint64_t uiSize = AddSamples(track, groups, run, _mediaData);
        SampleLists lists(track);
        lists.PopulateSampleTableLists(run, _uiOffset);
        _uiOffset += uiSize;

        auto& trackBox = _movie.Add<TrackBox>();
        trackBox.Configure(track, format, lists.Duration());
        PCLUtility::AddLog(QString("Total recording %1 time (s): %2")
                               .arg(track == Track::Video ? "video" : "audio")
                               .arg(Rescale(lists.Duration(), format.TimeScale(track), 1)));
        _chunkOffsetBoxes.push_back(&lists.PopulateSampleTableBoxes(*trackBox.SampleTable()));
    }

    FileTypeBox _fileType;
    MovieBox _movie;
    MediaDataBox _mediaData;
    std::vector<ChunkOffsetBox*> _chunkOffsetBoxes;
    std::uint64_t _uiOffset = 0;
};

}  // namespace

Task<std::shared_ptr<OutputFile>> OpenRegularFileAsync(QString sPath, QString sCaller) {
    // This function is no coroutine itself and its locals end when it returns the task, so both
    // lambdas hold their captures by value.
    const auto open = [sPath] { return std::make_shared<OutputFile>(sPath, OutputFile::Naming::WhenCommitted); };
    return Utility::RepeatTryAsync([open] { return RunOnWorker(open); },
                                   {.sStatementName = "sfVideoFile.OpenStreamForWriteAsync",
                                    .atExcludedExceptions = {ErrorKind::NotFound, ErrorKind::Busy, ErrorKind::IO,
                                                             ErrorKind::DiskFull, ErrorKind::Denied},
                                    .sCaller = sCaller});
}

}  // namespace MP4

Task<bool> Utility::FinishRecording(QString sfVideoFile, MP4::StreamFormat format, MP4::Fragment samples) {
    PCLUtility::AddLog("Finishing recording...");
    if (format.iWidth == 0 || format.iHeight == 0)
        ShowMessageAsync(
            QString("Grabbing a frame failed.  Width: %1 Height: %2").arg(format.iWidth).arg(format.iHeight));

    // The track carries its parameter sets in its first picture: a sample of their own would be a picture that fails.
    if (format.video.encoding == VideoEncoding::H264 && !samples.video.empty() &&
        !samples.video.front().listSamples.empty()) {
        // The sample gets a new picture and the old one is not altered, as others may share it. A
        // null sample is left for AddSamples to pass over.
        Sample& first = samples.video.front().listSamples.front().data;
        if (first) first = MP4::WithParameterSets(*first, format.video);
    }

    try {
        // Building comes before opening, so parameter sets that are refused throw before there is
        // an output file. Capturing by reference works because the coroutine's frame lives on
        // while it waits.
        const auto movie = co_await RunOnWorker([&] { return std::make_unique<MP4::RegularMovie>(format, samples); });
        const auto file = co_await MP4::OpenRegularFileAsync(sfVideoFile, "FinishRecording");
        if (!file) {
            PCLUtility::AddLog("Unable to create a stream to write to the video file.");
            co_return false;
        }
        co_await RunOnWorker([&] { movie->Write(*file); });
        PCLUtility::AddLog("Finished writing all data.");
        co_return true;
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception in FinishRecording().", ex);
        co_return false;
    }
}
