/*
 * Brings a stopped recording to its final file in stages: the fragmented file is rebuilt as a
 * regular MP4, then sound that was kept apart is saved, composed with the video and rendered into
 * a merged file. _sfFinal moves on only after a stage has succeeded, so a failed merge still
 * leaves the regular file to announce. The stages write to _sbLog, which goes to the app's log at
 * the end and, with marked values masked, into failure reports.
 */
#include "cameraview/recording/RecordingFinisher.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "cameraview/recording/FailureToast.h"
#include "cameraview/stream/TileThumbnail.h"
#include "controls/Commands.h"
#include "controls/LifeCycle.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "mp4/TranscodeMP4.h"
#include "playback/MediaComposition.h"

namespace {

// Closes a value that MaskedLog has to blank out; it is stripped before the log is stored.
const QString END_MARK = QStringLiteral("END_MARK");
constexpr auto kShortestClip = 1s;

QString NameOf(const QString& sPath) {
    return QFileInfo(sPath).fileName();
}

// The path is taken by value, so it lives in the coroutine's frame while the worker uses it by
// reference.
Task<> DeleteAsync(QString sPath) {
    co_await RunOnWorker([&] { FileSystem::RemoveFile(sPath); });
}

}  // namespace

// _files refers to what _recording's shared pointer holds, so _recording must be declared first
// and keep that pointer. Until a rebuild succeeds, the fragmented file counts as the result.
RecordingFinisher::RecordingFinisher(StoppedRecording recording,
                                     std::shared_ptr<UserControlMediaFileToastNotification> toast)
    : _recording(std::move(recording)), _files(*_recording.files), _toast(std::move(toast)), _sfFinal(_files.sfFMP4) {}

Task<> RecordingFinisher::ProcessRecordingFilesAsync() {
    const PendingWork pending(PendingWork::Kind::Recording);
    Log("Processing recording files.");
    try {
        // Only a check that the file can be made: the rebuild names it once it is complete, and an empty one waiting
        // here would be left beside the fragmented file by a crash.
        if (co_await CreateAsync(_files.sfMP4Regular, Utility::Keep::No)) {
            // Quitting cuts this pause short; the result is ignored because the files are to be
            // finished either way.
            co_await Delay(Scaled(300ms), LifeCycle::Quitting());
            co_await ProcessFragmentedMP4();
        } else {
            Log("Unable to create the final recording file: ", NameOf(_files.sfMP4Regular));
        }
    } catch (const std::exception& ex) {
        ShowUnexpectedFailure("Exception from processing recording files." + NL + MaskedLog(), ex);
    }
    PCLUtility::AddLog(QString(_sbLog).remove(END_MARK));
}

Task<> RecordingFinisher::ProcessFragmentedMP4() {
    // An exception from the rebuild passes to the caller and nothing is announced. One from the
    // merge is handled here, so the announcement below still comes, with the best file reached.
    if (co_await RebuildAsync() && NeedsMerging()) {
        try {
            co_await MergeAudioAsync();
        } catch (const std::exception& ex) {
            Log(MessageOf(ex));
            if (Utility::IsEnvironmentFailure(ex))
                PCLUtility::AddLogEx(ex);
            else
                ShowUnexpectedFailure("Exception from merging audio and video files. " + NL + MaskedLog(), ex);
        }
    }
    if (!LifeCycle::IsQuitting()) Announce();
}

Task<bool> RecordingFinisher::RebuildAsync() {
    bool bRebuilt = false;
    // A handler may not contain co_await, so the exception is kept until the incomplete file has
    // been deleted, and then thrown on.
    std::exception_ptr failure;
    try {
        bRebuilt = co_await MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(_files.sfFMP4, _files.sfMP4Regular);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!bRebuilt) {
        Log("Trans-coding failed for file: " + NameOf(_files.sfFMP4));
        co_await DeleteAsync(_files.sfMP4Regular);  // it would pass for the whole recording
        if (failure) std::rethrow_exception(failure);
        co_return false;
    }

    Log("Finished trans-coding fragmented MP4 to regular MP4: ", _files.sfMP4Regular);
    // The source may go only now that the rebuild has reported success; from here on the regular
    // file is the one that holds the video.
    co_await DeleteAsync(_files.sfFMP4);
    Log("Deleted fragmented MP4 to regular MP4: ", _files.sfFMP4);
    _sfFinal = _files.sfMP4Regular;
    co_return true;
}

// True only if an encoding is named, it is not AAC, and audio for recording is enabled. The first
// condition that rules a merge out puts its reason in the log.
bool RecordingFinisher::NeedsMerging() {
    if (_recording.sAudioEncodingCommonName.isEmpty())
        Log("No audio, no need for further processing. ");
    else if (_recording.sAudioEncodingCommonName == "AAC")
        Log("AAC audio, no need for further processing. ");
    else if (!_recording.bHasAudioForRecording)
        Log("Audio for recording is disabled, no need for further processing. ");
    else
        return true;
    return false;
}

// A step that fails logs its reason and returns, which leaves _sfFinal at the regular file.
Task<> RecordingFinisher::MergeAudioAsync() {
    if (!co_await CreateAsync(_files.sfAudioWav)) {
        co_return Log("Unable to create the PCM audio wave file: ", NameOf(_files.sfAudioWav));
    }
    Log("Created wave audio file: ", _files.sfAudioWav);
    if (!co_await _recording.audio.SavePCMAudioDataAsync(_files.sfAudioWav)) {
        co_return Log("Unable to save the waveform audio file: ", NameOf(_files.sfAudioWav));
    }
    // The wave file holds the sound now, so this object lets go of its copy before the composing
    // and rendering.
    _recording.audio = {};
    Log("RTSP decoder has saved the waveform audio file: ", NameOf(_files.sfAudioWav));

    const auto composition = co_await ComposeAsync();
    if (!composition) co_return;

    const QString sMPFinalName = NameOf(_files.sfMP4Final);
    Log("Final file name has been created.");
    if (!co_await CreateAsync(_files.sfMP4Final)) {
        co_return Log("Failed to create the final MP4 file with name: ", sMPFinalName);
    }
    const bool bRendered = co_await RenderAsync(*composition);
    Log("Final MP4 file has been created: ", sMPFinalName);
    if (!bRendered) {
        Log("MediaComposition rendering failed. Deleting newly created merged file: ", sMPFinalName);
        co_await DeleteAsync(_files.sfMP4Final);
        co_return Log("MediaComposition rendering failed. Deleted newly created merged file: ", sMPFinalName);
    }

    // Set before the tidying up: if the renaming throws, the merged file is still the one
    // announced.
    _sfFinal = _files.sfMP4Final;
    Log("MediaComposition rendering finished. Video-only and waveform audio file has been merged into: ", sMPFinalName);
    co_await KeepOrRemoveIntermediatesAsync();
}

// Gives nothing when the sound or the video cannot be used; the caller then stops before it
// creates the merged file.
Task<std::optional<MediaComposition>> RecordingFinisher::ComposeAsync() {
    using enum ErrorKind;
    MediaComposition composition;
    Log("MediaComposition has been created.");

    const auto audioTrack = co_await Utility::RepeatTryAsync(
        [this] { return BackgroundAudioTrack::CreateFromFileAsync(_files.sfAudioWav); },
        {.sStatementName = "await BackgroundAudioTrack.CreateFromFileAsync(sfAudioWav)",
         .atExcludedExceptions = {NotFound, InvalidData, Unsupported},
         .sCaller = "ProcessFragmentedMP4"});
    Log("BackgroundAudioTrack has been created.");
    if (!audioTrack) {
        PCLUtility::AddLog("audioTrack is null. " + NL + "sfAudioWav: " + _files.sfAudioWav);
        co_return std::nullopt;
    }
    composition.AudioTrack = *audioTrack;
    Log("BackgroundAudioTrack has been added to a MediaComposition.");

    QFileInfo video(_files.sfMP4Regular);
    // QFileInfo reads the disk when first asked. Doing that on a worker fills its cache, so size
    // and date below do not block this thread.
    co_await RunOnWorker([&] { video.stat(); });
    Log("Video only file path: ", _files.sfMP4Regular);
    // Whole mebibytes, rounded down: 5,767,168 bytes, which are 5.5 MiB, are logged as 5.
    Log("Video only file size(M): ", QString::number(video.size() >> 20));
    Log("Video only file date: ", video.lastModified().toString(Qt::ISODate));

    try {
        composition.Clip = co_await MediaClip::CreateFromFileAsync(_files.sfMP4Regular);
    } catch (const Error& ex) {
        // Only unreadable data ends the merge quietly; other errors go up to ProcessFragmentedMP4,
        // which logs or shows them.
        if (ex.Kind() != InvalidData) throw;
        Log("Exception likely from MediaClip.CreateFromFileAsync() that happens on some computers." + ex.Message());
        Log("Failed to create Video MediaClip from file: ", video.fileName());
        co_return std::nullopt;
    }
    // A clip of 0.9 s is turned down, one of exactly 1 s is accepted.
    if (composition.Clip.OriginalDuration < kShortestClip) {
        Log(QString("Video MediaClip has invalid duration: %1 seconds. ")
                .arg(composition.Clip.OriginalDuration.count()));
        co_return std::nullopt;
    }
    Log("Video MediaClip has been created.");
    Log("Video MediaClip has been added to a MediaComposition.");
    co_return composition;
}

Task<bool> RecordingFinisher::RenderAsync(MediaComposition composition) {
    try {
        co_await composition.RenderToFileAsync(_files.sfMP4Final);
        co_return true;
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    // Reached only when the first rendering threw. This second attempt writes to the same path,
    // and stands outside the handler because co_await is not allowed in one.
    co_return co_await Utility::RenderToFile(composition, _files.sfMP4Final);
}

Task<> RecordingFinisher::KeepOrRemoveIntermediatesAsync() {
    // Done whatever the setting says, so that the plain name does not stay on a video without its
    // sound: "Yard 2021-03-04 050607.mp4" becomes "Yard 2021-03-04 050607_video_only.mp4".
    co_await RunOnWorker([this] { FileSystem::Rename(_files.sfMP4Regular, _files.sfVideoOnly); });
    Log("Video only file has been renamed to: ", NameOf(_files.sfVideoOnly));
    if (!Utility::GetOrSetDefaultSettingValue(Settings::REMOVE_INTERMEDIATE_RECORDING_FILES)) {
        co_return Log("Intermediate files are kept. ");
    }
    co_await DeleteAsync(_files.sfVideoOnly);
    co_await DeleteAsync(_files.sfAudioWav);
}

void RecordingFinisher::Announce() const {
    _toast->Show(XRUtils::GetString("video_recording"),
                 XRUtils::GetString("file_name_") + QFileInfo(_sfFinal).completeBaseName() + NL +
                     XRUtils::GetString("file_path_") + _sfFinal,
                 _sfFinal);
    Detach(TileThumbnail::SaveThumbnailAsync(_recording.camera, _sfFinal, _recording.size.width(),
                                             _recording.size.height()));
}

// The helper wants folder and name apart, hence NameOf. An answer without a value means that the
// file could not be made.
Task<bool> RecordingFinisher::CreateAsync(QString sPath, Utility::Keep keep) const {
    co_return (co_await Utility::CreateFileEx(_files.folder.sPath, NameOf(sPath), FailureToastOf(_toast), keep))
        .has_value();
}

void RecordingFinisher::Log(const QString& sLine) {
    _sbLog += sLine + NL;
}

void RecordingFinisher::Log(const QString& sLabel, const QString& sValue) {
    Log(sLabel + sValue + END_MARK);
}

// The dot does not match a line break, so each match stays within its line and runs from the first
// colon to the mark: "Created wave audio file: /v/a.wavEND_MARK" becomes "Created wave audio file:
// xxx".
QString RecordingFinisher::MaskedLog() const {
    return QString(_sbLog).replace(QRegularExpression(":.+" + END_MARK), ": xxx");
}
