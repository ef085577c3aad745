/*
 * Runs recording as a cycle: `StartAsync` creates and begins a file, `WatchAsync` waits for the
 * watchdog's verdict, `StopAsync` ends the file and `ResumeAsync` begins the next if one is due.
 * Starts and stops take turns through `_alRecording`, and each looks at the state again once it
 * has the lock. `_resume` carries the reason for going on from one file to the next. `FinishAsync`
 * processes an ended file outside the lock.
 */
#include "cameraview/recording/RecordingControl.h"

#include "cameras/NVTInfo.h"
#include "cameraview/recording/FailureToast.h"
#include "cameraview/recording/RecordingFinisher.h"
#include "cameraview/recording/RecordingWatchDog.h"
#include "controls/Commands.h"
#include "controls/LifeCycle.h"
#include "core/Dialogs.h"
#include "core/Strings.h"
#include "platform/FileSystem.h"
#include "streaming/rtsp/RTSPDecoder.h"

#include <functional>

namespace {

constexpr auto kStopPause = 600ms;
constexpr auto kInterruptedDelay = 4000ms;
constexpr auto kResumePoll = 100ms;

bool HasPicture(const RTSPDecoder& decoder) {
    return decoder.bVideoPlayStarted == true && decoder.iWidth > 0 && decoder.iHeight > 0;
}

Task<std::shared_ptr<MP4::FragmentedFile>> OpenAsync(QString sPath) {
    using enum ErrorKind;
    // Opening may block, hence the worker. The result can be null, which the caller has to check.
    return Utility::RepeatTryAsync(
        [sPath] { return RunOnWorker([sPath] { return std::make_shared<MP4::FragmentedFile>(sPath); }); },
        {.sStatementName = "sfVideoFile.OpenStreamForWriteAsync",
         .atExcludedExceptions = {InvalidArgument, NotFound, Busy, DiskFull, IO},
         .sCaller = "StartRecording"});
}

/// Whether the decoder records into the file, which has been created empty. Once `stopped` holds, it is not given the
/// file.
Task<bool> BeginRecordingAsync(std::shared_ptr<RTSPDecoder> decoder, QString sPath, std::function<bool()> stopped) {
    const auto stream = co_await OpenAsync(sPath);
    if (!stream) {
        Utility::ShowMessageAsync("Failed to open the recording file: " + sPath);
        co_return false;
    }
    if (!co_await Utility::StartFragmentedMP4(stream, decoder->RecordingFormat())) co_return false;
    // Asked again after the last wait. Nothing suspends between here and `StartRecording`, so a
    // stop handled on this thread cannot slip in between.
    if (stopped()) co_return false;
    if (!decoder->StartRecording(stream)) {
        PCLUtility::AddLog("Recording failed to start.");
        co_return false;
    }
    co_return true;
}

}  // namespace

RecordingControl::RecordingControl(std::shared_ptr<ViewState> state)
    : ViewPart(std::move(state)), _sRecordingStatus(XRUtils::GetString("preparing_")) {}

// Starting.

void RecordingControl::abbRecord_Click() {
    if (IsRecordingIdle() && !bRecordingResumes()) {
        slRecording.AddLog("Start recording from button click.");
        StartRecording();
    } else {
        slRecording.AddLog(
            "abbRecord was clicked when it was supposed to be invsisible. This may be caused by double-click. The "
            "recording state is " +
            ToString(_eRecordingState) + ", IsRecordingIdle: " + (IsRecordingIdle() ? "True" : "False"));
    }
}

void RecordingControl::StartRecording() {
    // The recording goes on already: a start now would only fail for want of a picture, or end up beside the resumed
    // one.
    if (bRecordingResumes())
        slRecording.AddLog("Start asked for while the recording waits to resume.");
    else if (bRecordingProcessing())
        Utility::ShowMessageAsync("Please wait for the processing to be finished.");
    else
        Detach(StartAsync(Start::Asked));
}

Task<> RecordingControl::StartAsync(Start start) {
    const auto self = shared_from_this();
    const PendingWork pending(PendingWork::Kind::Recording);
    const auto lock = co_await _alRecording.LockAsync();
    if (!IsRecordingIdle()) {
        PCLUtility::AddLog("Recording was started when not RecordingState.Idle: " + ToString(_eRecordingState) + NL +
                           "This can happen if the auto-start of recording occurs after user's manual start.");
        co_return;
    }
    if (start == Start::Resuming && _resume == Resume::No) co_return;  // stopped meanwhile
    // The wait for the lock may have been long. `_bDecoderGoing` stays true from the announcement
    // that the decoder ends until the next stream starts, so no file is begun with a decoder about
    // to go.
    if (!_state->decoder || _bDecoderGoing || _state->bDisposed.IsCancelled()) co_return;
    const auto decoder = _state->rtspDecoder();
    if (!decoder) co_return Utility::ShowMessageAsync("Recording is available for RTSP video streams only.");

    Set(_sRecordingStatus, XRUtils::GetString("preparing_"));
    Set(_bStarting, true);
    try {
        co_await BeginFileAsync(decoder, start);
    } catch (const std::exception& ex) {
        ShowUnexpectedFailure("Exception from StartRecording()", ex);
    }
    // Still idle means that no file was begun. A resumption is then given up, since `_resume`
    // would otherwise stay set with nothing left to fulfil it.
    if (IsRecordingIdle() && start == Start::Resuming) GiveUp();
    Set(_bStarting, false);
}

Task<> RecordingControl::BeginFileAsync(std::shared_ptr<RTSPDecoder> decoder, Start start) {
    const auto camera = _state->ni();
    const auto sfFolder = co_await App::GetStorageFolderBySubFolderName({}, App::VIDEO_FOLDER_NAME);
    if (!sfFolder) co_return Utility::LogMessageJsonAsync("sfFolder is null in StartRecording.");

    const auto files = co_await CreateFileAsync(*sfFolder, MediaFileStem(camera->sName));
    if (!files) co_return;
    bool bStarted = false;
    // A handler may not contain `co_await`, so the exception is carried out of it. That allows the
    // removal of the file to be awaited before the failure is thrown on to `StartAsync`.
    std::exception_ptr failure;
    try {
        // A stop pressed while the file was being made or begun ends the recording before the decoder takes it.
        const auto stopped = [this, start] { return start == Start::Resuming && _resume == Resume::No; };
        // Only a resumed start takes `Resume::No` for a stop. For a start the user asked for, that
        // value is the normal one and must not end it.
        bStarted = !stopped() && co_await BeginRecordingAsync(decoder, files->sfFMP4, stopped);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!bStarted) {
        // Nothing is recorded, so an empty or half-begun file would only look like a damaged recording.
        co_await RunOnWorker([sPath = files->sfFMP4] { Guarded([&] { FileSystem::RemoveFile(sPath); }); });
        if (failure) std::rethrow_exception(failure);
        co_return;
    }

    _files = files;
    _decoder = decoder;
    // Kept with the recording, so that `EndFileAsync` need not ask the view, whose camera may be
    // another by then.
    _camera = IPCameraUtility::PictureOriginOf(*camera);
    // Each file needs a token of its own: the last one was cancelled when its file was stopped and
    // would end the new watchdog at once.
    _stopped = {};
    Set(_resume, Resume::No);
    // The mark outlasts a change of files: it is made for the first and stays until `GiveUp`.
    if (!_mark) _mark.emplace();
    PCLUtility::AddLog("Recording started successfully.");
    Set(_eRecordingState, RecordingState::Recording);
    RunCommand(WatchAsync(*sfFolder, _stopped), "Exception from RecordingWatchDogAsync(). ");
}

Task<std::shared_ptr<const RecordingFiles>> RecordingControl::CreateFileAsync(StorageFolder folder, QString sStem) {
    using enum ErrorKind;
    // The lambdas refer to this coroutine's parameters, so each call has to be awaited before it
    // returns, as both are below.
    const auto create = [&] { return RunOnWorker([&] { return RecordingFiles::Create(folder, sStem); }); };
    auto files = co_await Utility::RepeatTryAsync(
        create, {.sStatementName = "sfFolder.CreateFileAsync() for _sfRecordingFile",
                 .atExcludedExceptions = {NotFound, Busy, Denied, DiskFull, InvalidArgument, IO},
                 .ucMediaFileToastNotification = FailureToastOf(_state->ucMediaFileToastNotification),
                 .sCaller = "StartRecording"});
    if (files) co_return files;

    // One more try after the repeated ones gave nothing. Here the exception itself is caught, so
    // the user can be told its text.
    try {
        files = co_await create();
        Utility::LogMessageJsonAsync(
            "Exception: sfFolder.CreateFileAsync(sVideoFileName) succeeded after repeated failures.");
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync("Failed to create the recording file: " + sStem + RecordingFiles::FMP4_BACKUP_AFFIX +
                                  ".mp4" + NL + MessageOf(ex));
    }
    co_return files;
}

Task<> RecordingControl::WatchAsync(StorageFolder folder, CancelToken stopped) {
    using enum RecordingWatchDog::Verdict;
    const auto self = shared_from_this();
    // Copied before the waits, so that resuming depends on the stream that was being recorded and
    // not on one that has replaced it.
    const CancelToken streamEnded = _state->streamEnded;
    RecordingWatchDog watchDog(_state, folder, [this](const QString& sStatus) { Set(_sRecordingStatus, sStatus); });
    const auto verdict = co_await watchDog.RecordingWatchDogAsync(stopped);
    // `Stopped` means that a running `StopAsync` has cancelled the token and is ending the file
    // itself.
    if (verdict == Stopped) co_return;
    // After `NextFile` the stop has set `_resume`, and the call below begins another file. After
    // `Left` it has been cleared, and `ResumeAsync` returns without doing anything.
    co_await StopAsync(verdict == NextFile ? Stop::NextFile : Stop::Left);
    co_await ResumeAsync(streamEnded);
}

// Going on after a file has ended.

void RecordingControl::OnCameraChanged() {
    // The cells of a wall all get here before the first of them resumes.
    if (_resume == Resume::No && RecordingMark::WasInterrupted()) Set(_resume, Resume::Interrupted);
}

void RecordingControl::OnStreamStarted() {
    // Lifts the bar that `BeforeDecoderDisposedAsync` put up. This has to precede the resumption,
    // because `StartAsync` refuses while the flag is set.
    _bDecoderGoing = false;
    Detach(ResumeAsync(_state->streamEnded));
}

Task<> RecordingControl::ResumeAsync(CancelToken streamEnded) {
    const auto self = shared_from_this();
    if (_resume == Resume::Interrupted) co_await Delay(Scaled(kInterruptedDelay), streamEnded);

    // `_resume` is read again on each turn, so a stop pressed during the poll ends it. A decoder
    // without a picture is waited for; no decoder of the right kind ends the attempt.
    while (_resume != Resume::No && co_await Delay(kResumePoll, streamEnded) && !streamEnded.IsCancelled()) {
        const auto decoder = _state->rtspDecoder();
        if (decoder && !HasPicture(*decoder)) continue;
        // Nobody has asked just now, so a stream that cannot be recorded is passed over without a message.
        if (!decoder || decoder->videoEncoding() == VideoEncoding::JPEG) co_return GiveUp();

        slRecording.AddLog(_resume == Resume::Interrupted
                               ? "Start recording because the previous recording was interrupted"
                               : "Restart recording from the watchdog.");
        co_return co_await StartAsync(Start::Resuming);
    }
}

void RecordingControl::GiveUp() {
    Set(_resume, Resume::No);
    _mark.reset();
}

// Stopping.

void RecordingControl::OnReset() {
    // With a decoder, the reason of its going decides.
    if (!_state->decoder) GiveUp();
}

Task<> RecordingControl::BeforeDecoderDisposedAsync(DecoderEnd reason) {
    // Set before the stop is begun, so a start queued behind it for the lock finds the decoder
    // going and returns.
    _bDecoderGoing = true;
    // A restart is treated like a change of files: the stop leaves or makes `_resume` set, and
    // `OnStreamStarted` picks it up with the new decoder. Otherwise the recording is over.
    return StopAsync(reason == DecoderEnd::Restart ? Stop::NextFile : Stop::Left);
}

// Ends the running file, if there is one, and settles whether another is to follow. `Asked` clears
// `_resume` both before and under the lock, `Left` clears it under the lock, and `NextFile` sets
// it only if a file is running.
Task<> RecordingControl::StopAsync(Stop stop) {
    const auto self = shared_from_this();
    const PendingWork pending(PendingWork::Kind::Recording);
    // At once, since a file about to be resumed may be begun under the lock.
    const bool bWasResuming = bRecordingResumes();
    if (stop == Stop::Asked) Set(_resume, Resume::No);
    const auto lock = co_await _alRecording.LockAsync();
    // Read only under the lock, since a start that was ahead may have begun a file in the
    // meantime; this stop then ends that file.
    const bool bRunning = _eRecordingState == RecordingState::Recording;
    // `NextFile` without a running file changes nothing: an interrupted recording that still waits
    // stays due, and a view that was not recording does not begin to.
    if (stop != Stop::NextFile)
        GiveUp();
    else if (bRunning)
        Set(_resume, Resume::NextFile);

    if (!bRunning) {
        if (stop != Stop::Asked) co_return;
        if (bWasResuming) {
            PCLUtility::AddLog("The recording that was to resume is stopped.");
            co_return RecordingMark::ClearIfUnused();
        }
        PCLUtility::AddLog(QString("StopRecordingAsync() is called when decoder: %1,")
                               .arg(_state->rtspDecoder() ? "RTSPDecoder"
                                    : _state->decoder     ? "MJPEGDecoder"
                                                          : "") +
                           NL + "eRecordingState: " + ToString(_eRecordingState) + NL +
                           "Caller: " + PCLUtility::GetCallingMethodName());
        co_return RecordingMark::ClearIfUnused();
    }

    // Cancelled before the waits below, so that the watchdog ends with `Stopped` and does not ask
    // for a second stop of the same file.
    _stopped.Cancel();
    Set(_eRecordingState, RecordingState::Processing);
    // A failure is only reported. What follows must run in either case, or the state would stay at
    // `Processing` and each later start would be turned away.
    try {
        co_await EndFileAsync();
    } catch (const std::exception& ex) {
        ShowUnexpectedFailure("Exception from StopRecordingAsync()." + NL + slRecording.GetLog(), ex);
    }
    // Let go only now, because `EndFileAsync` works with both the decoder and the files.
    std::exchange(_decoder, nullptr)->FinishRecording();
    _files.reset();
    slRecording.Clear();
    Set(_eRecordingState, RecordingState::Idle);
}

Task<> RecordingControl::EndFileAsync() {
    // Quitting cuts the pause short, so that it does not hold up the exit.
    co_await Delay(Scaled(kStopPause), LifeCycle::Quitting());
    Set(_sRecordingStatus, QStringLiteral("Finishing recording..."));
    const bool bComplete = co_await _decoder->StartFinishingRecordingAsync();
    // Gathered while the decoder and the files are still held. The finisher works from this record
    // after `StopAsync` has released both.
    StoppedRecording recording{.files = _files,
                               .camera = _camera,
                               .size = {_decoder->iWidth, _decoder->iHeight},
                               .sAudioEncodingCommonName = _decoder->AudioEncodingCommonName(),
                               .bHasAudioForRecording = _decoder->HasAudioForRecording(),
                               .audio = _decoder->TakeRecordedAudio()};
    // Without a proper end the file is neither processed nor removed: it stays on disk, and the
    // log names it.
    if (!bComplete) co_return PCLUtility::AddLog("The end of the recording could not be written: " + _files->sfFMP4);
    if (_decoder->RecordedPictureCount() == 0) co_return co_await DiscardEmptyAsync();

    // Detached, so that the stop, and with it the lock, does not wait for the processing.
    Detach(FinishAsync(std::move(recording)));
    co_await Delay(Scaled(kStopPause), LifeCycle::Quitting());
}

Task<> RecordingControl::DiscardEmptyAsync() {
    // A file without a picture would only pass for a recording that is damaged.
    co_await RunOnWorker([sPath = _files->sfFMP4] { Guarded([&] { FileSystem::RemoveFile(sPath); }); });
    // Pictures passed over while waiting for a key frame prove that the camera did send something.
    // With 25 of them the message blames the missing key frame, with 0 the missing pictures.
    const bool bNoKeyFrame = _decoder->WaitedOutPictureCount() > 0;
    PCLUtility::AddLog(bNoKeyFrame ? "Nothing was recorded: no key frame came from the camera."
                                   : "Nothing was recorded: no picture came from the camera.");
    _state->ucMediaFileToastNotification->Show(
        XRUtils::GetString("video_recording"),
        XRUtils::GetString(bNoKeyFrame ? "nothing_recorded_no_key_frame" : "nothing_recorded_no_picture"));
}

Task<> RecordingControl::FinishAsync(StoppedRecording recording) {
    const auto self = shared_from_this();
    // A count and not a flag, because another file may end while this one is still being
    // processed: two that overlap take it from 0 to 1, 2, 1 and back to 0.
    Set(_iFinishing, _iFinishing + 1);
    RecordingFinisher finisher(std::move(recording), _state->ucMediaFileToastNotification);
    co_await finisher.ProcessRecordingFilesAsync();
    Set(_iFinishing, _iFinishing - 1);
}
