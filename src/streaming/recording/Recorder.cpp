/*
 * Holds the newest pictures and sound in a buffer and, while a file is being written, passes
 * fragments from it to a FragmentQueue. StartRecording begins a recording,
 * StartFinishingRecordingAsync queues the last fragment and moves to Processing, and
 * FinishRecording returns to Idle; samples that arrive during Processing are not taken. One mutex
 * guards the buffer and both formats: `_format` follows the live stream, `_fileFormat` stays as
 * the open file has it. The Add methods, the setters and the start and finish calls take that
 * mutex, while the private helpers expect it to be held.
 */
#include "streaming/recording/Recorder.h"

#include "codec/NALUnit.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "streaming/VideoDecoder.h"
#include "streaming/recording/FragmentQueue.h"
#include "streaming/recording/RecordingBuffer.h"

namespace {

// Checked before each group is added, so the text can pass this by one entry.
constexpr qsizetype kSummaryLengthMax = 1000;

// The test for pictures that refer back comes first, so one that passes it is not reported as
// merely decodable.
MP4::LeadingPicture LeadingOf(VideoEncoding encoding, std::uint8_t byteNALType) {
    if (IsSkippedAtStart(encoding, byteNALType)) return MP4::LeadingPicture::RefersBack;
    return IsLeadingPicture(encoding, byteNALType) ? MP4::LeadingPicture::Decodable : MP4::LeadingPicture::No;
}

// Gives the refusals the same kind of result as a real finish, so the caller awaits both alike.
Task<bool> FailedAsync() {
    co_return false;
}

}  // namespace

// The buffer is given the member, because the parameter has been moved from by then; the member
// must stay declared before the buffer.
Recorder::Recorder(std::shared_ptr<DebugLogger> debugLogger, Clock clock)
    : _debugLogger(std::move(debugLogger)),
      _clock(std::move(clock)),
      _buffer(std::make_unique<RecordingBuffer>(_debugLogger)) {}

Recorder::~Recorder() {
    EndStream();
}

// Turns false as soon as the last fragment is queued, though `_fragments` stays set until its
// result is fetched. It takes no lock itself; the callers here hold it.
bool Recorder::IsWriting() const {
    return _fragments && !_fragments->IsClosing();
}

void Recorder::RestartStream() {
    const std::lock_guard lock(_mutex);
    // During a recording the held pictures still belong in the file, so only a break is marked.
    // Otherwise they are the old stream's and go.
    if (IsWriting())
        _buffer->Interrupt();
    else
        _buffer->Clear();
}

void Recorder::SetParameterSets(const ParameterSets& sets) {
    const std::lock_guard lock(_mutex);
    _format.video = sets;
}

void Recorder::SetAudioFormat(const MP4::AudioFormat& audio) {
    const std::lock_guard lock(_mutex);
    _format.audio = audio;
    // While a file is written the buffer keeps the file's clock rate; ClearBuffer sets the live
    // one afterwards.
    if (!IsWriting()) _buffer->SetAudioClockRate(audio.ClockRateAudioHZ);
}

MP4::StreamFormat Recorder::Format() const {
    std::unique_lock lock(_mutex);
    MP4::StreamFormat format = _format;
    // The parameter sets are parsed on the copy without the lock, so that incoming samples need
    // not wait. If parsing fails, the format is returned all the same and the error is logged.
    lock.unlock();

    if (format.video.sPS.empty()) return format;
    try {
        const PictureSize size = format.video.GetPictureSize();
        format.iWidth = size.iWidth;
        format.iHeight = size.iHeight;
    } catch (const std::exception& ex) {
        _debugLogger->AddLogEx(ex);
    }
    return format;
}

QString Recorder::GetAudioSmapleSummary() const {
    const std::lock_guard lock(_mutex);
    QString sSummary = "Recording audio sample summary:";
    for (const MP4::SampleGroup& group : _buffer->AudioGroups()) {
        if (sSummary.size() > kSummaryLengthMax) break;
        const double dSeconds = static_cast<double>(group.listSamples.front().data->uTimeStampTick) / kTicksPerSecond;
        sSummary += NL + "First sample time stamp (s): " + Rounded(dSeconds, 3) +
                    "\tGroup Sample Size: " + QString::number(group.listSamples.size());
    }
    return sSummary + NL + "Original RTP time stamps of the first batch of audio packets: ";
}

void Recorder::AddVideo(const VideoSample& sample) {
    const std::lock_guard lock(_mutex);
    if (_eRecordingState == RecordingState::Processing) return;

    MP4::RecordedSample picture{
        .data = sample, .bKeyFrame = sample->bIDR, .leading = LeadingOf(_format.video.encoding, sample->byteNALType)};
    // Also the way of a recording started without a file: the buffer is trimmed and no fragment is
    // taken.
    if (!IsWriting()) {
        _buffer->AddVideo(std::move(picture), sample->ulStreamTime, _clock());
        _buffer->TrimVideo();
        return;
    }

    // A camera may come back from a restart with other settings. A track cannot change its codec; it can follow a new
    // picture size when the key frames bring their parameter sets, which some cameras only put in their description.
    if (_format.video.encoding != _fileFormat.video.encoding) {
        _debugLogger->AddLog("The video encoding has changed; the running recording cannot take these pictures.", 1);
        return;
    }
    if (picture.bKeyFrame) {
        // Once set, this stays set for the rest of the recording. If the camera goes back to its
        // first settings, its key frames must still carry them, because the file has switched to
        // others in between.
        _bParameterSetsChanged = _bParameterSetsChanged || _format.video != _fileFormat.video;
        if (_bParameterSetsChanged) picture.data = MP4::WithParameterSets(*sample, _format.video);
    }
    _buffer->AddVideo(std::move(picture), sample->ulStreamTime, _clock());
    // Gives nothing until the buffer has a fragment ready, so most of the work here is only
    // buffering.
    if (auto fragment = _buffer->TakeFragment()) AddMP4FragmentAsync(std::move(*fragment), false);
}

void Recorder::AddAudio(const Sample& sample) {
    const std::lock_guard lock(_mutex);
    if (!_bEnableAudio || _eRecordingState == RecordingState::Processing) return;
    // Sound that cannot continue the file's track is left out, while the pictures go on.
    if (IsWriting() && !_format.audio.CanContinue(_fileFormat.audio)) return;

    if (_format.audio.IsAAC())
        _buffer->AddAAC(sample);
    else
        _buffer->AddPCM(sample);
    // During a recording nothing is trimmed, since what is held has yet to go into a fragment.
    if (!IsWriting()) _buffer->TrimAudio();
}

bool Recorder::StartRecording(std::shared_ptr<MP4::FragmentedFile> stream) {
    // The format is needed below, where it is dereferenced without another check.
    if (!stream || !stream->Format()) {
        Utility::LogMessageJsonAsync("Exception: stream is null in StartRecording(Stream stream).");
        return false;
    }

    const std::lock_guard lock(_mutex);
    if (_eRecordingState == RecordingState::Recording) {
        PCLUtility::AddLog("Exception: Already RecordingStatus.Recording when StartRecording(Stream stream) starts." +
                           NL + PCLUtility::GetCallingMethodName());
        return false;
    }
    if (_eRecordingState == RecordingState::Processing) {
        Utility::LogMessageJsonAsync(
            "Exception: RecordingStatus.Processing when StartRecording(Stream stream) starts. " + NL +
            PCLUtility::GetCallingMethodName());
        return false;
    }

    _recordingStartTime = _clock();
    // Read before the stream is moved into the queue further down.
    _fileFormat = *stream->Format();
    _bParameterSetsChanged = false;
    _dRecordingVideoDuration = _dRecordingAudioDuration = 0;
    _uiRecordedPictures = _uiWaitedOutPictures = 0;
    // The stream may have begun anew, with other settings, while the file was being opened.
    if (_format.video != _fileFormat.video || !_format.audio.CanContinue(_fileFormat.audio)) _buffer->Clear();
    // The buffered sound is measured by the file's rate from now on, even if the live format
    // changes.
    _buffer->SetAudioClockRate(_fileFormat.audio.ClockRateAudioHZ);
    // The file has nothing earlier to refer to, so what is held must start with a picture that
    // stands alone.
    _buffer->BeginAtKeyFrame();
    _fragments = std::make_shared<FragmentQueue>(std::move(stream), _debugLogger);
    _eRecordingState = RecordingState::Recording;
    return true;
}

// Changes the state only. No queue is created, so finishing such a recording gives false.
void Recorder::StartRecording() {
    const std::lock_guard lock(_mutex);
    if (_eRecordingState == RecordingState::Idle)
        _eRecordingState = RecordingState::Recording;
    else if (_eRecordingState == RecordingState::Recording)
        Utility::LogMessageJsonAsync("Exception: Already RecordingStatus.Recording when StartRecording() starts.");
    else
        Utility::LogMessageJsonAsync("Exception: RecordingStatus.Processing when StartRecording() starts.");
}

void Recorder::AddMP4FragmentAsync(MP4::Fragment fragment, bool bCloseStream) {
    // The totals are taken before the fragment is moved away. They count what is handed to the
    // queue, not what has reached the disk.
    _dRecordingVideoDuration += MP4::GetTotalSampleGroupListTime(MP4::VIDEO_TIME_SCALE, fragment.video);
    for (const MP4::SampleGroup& group : fragment.video) _uiRecordedPictures += group.listSamples.size();
    _uiWaitedOutPictures = _buffer->WaitedOutCount();
    _dRecordingAudioDuration += MP4::GetTotalSampleGroupListTime(_fileFormat.audio.ClockRateAudioHZ, fragment.audio);
    _fragments->AddMP4FragmentAsync(std::move(fragment), bCloseStream);
}

Task<bool> Recorder::StartFinishingRecordingAsync() {
    const std::lock_guard lock(_mutex);
    // Changing the state and testing the old one is a single step. A second finish gets false and
    // leaves the first alone; a call from Idle also ends in Processing, until FinishRecording is
    // called.
    if (_eRecordingState.exchange(RecordingState::Processing) == RecordingState::Processing) {
        _debugLogger->AddLog(
            "eRecordingState is neither RecordingState.Recording nor Idle when StartFnishingRecordingAsync() is "
            "called.");
        return FailedAsync();
    }

    CloseRecording();
    if (!_fragments) {
        _debugLogger->AddLog(
            "Exception: _streamRecording is null in AddMP4FragmentAsync. Probably the recording has been stopeed.");
        return FailedAsync();
    }
    // If EndStream has already closed the file, the queue is still here and its result is fetched
    // now. Letting go of it does not stop the writing, as the worker holds its own reference.
    return std::exchange(_fragments, nullptr)->ClosedAsync();
}

// Called for a finish and for the end of the stream. Without an open file, and outside Processing,
// it does nothing.
void Recorder::CloseRecording() {
    if (IsWriting()) {
        MP4::Fragment last = _buffer->TakeLastFragment();
        if (last.video.empty())
            _debugLogger->AddLog(
                "Exception: cqSampleGroupTemp.First().listSamples.Count == 0 in StartFnishingRecordingAsync(). "
                "Recording duration(MS): " +
                QString::number((_clock() - _recordingStartTime) / 1ms));
        // Queued even when empty, because this job is what closes the file.
        AddMP4FragmentAsync(std::move(last), true);
        // Must come before ClearBuffer, which empties the buffer that the sound is taken from.
        _recordedAudio = {_fileFormat.audio.Wfx, _buffer->TakePCM()};
        // All that was held is in the file now. The next recording begins with what comes after it: the same
        // pictures in two files would be two recordings of one moment.
        ClearBuffer();
    } else if (_eRecordingState == RecordingState::Processing) {
        // Nothing was written, so the pre-buffer stays for the next recording. The pictures that are not taken
        // meanwhile leave a gap, which is not to be mistaken for a picture's duration.
        _buffer->Interrupt();
    }
}

void Recorder::ClearBuffer() {
    _buffer->Clear();
    // StartRecording had set the file's rate, and the live stream may have changed since.
    _buffer->SetAudioClockRate(_format.audio.ClockRateAudioHZ);
}

RecordedAudio Recorder::TakeRecordedAudio() {
    const std::lock_guard lock(_mutex);
    // The sound is handed out once: a second call gets the format with an empty queue.
    return {_recordedAudio.Wfx, std::exchange(_recordedAudio.queuePCMAudioData, {})};
}

void Recorder::FinishRecording() {
    const std::lock_guard lock(_mutex);
    // In any other state the call changes nothing, so it cannot cut off a running recording.
    if (_eRecordingState == RecordingState::Processing) _eRecordingState = RecordingState::Idle;
}

void Recorder::EndStream() {
    const std::lock_guard lock(_mutex);
    // The state is left as it is. A recording that ran stays in Recording, so that
    // StartFinishingRecordingAsync can still deliver its result.
    CloseRecording();
    ClearBuffer();
}

MP4::SampleGroups Recorder::GetListSmapleGroupsVideoCopy() const {
    const std::lock_guard lock(_mutex);
    // The returned copy is built before the lock is released, so the list cannot change while it
    // is being copied.
    return _buffer->VideoGroups();
}

MP4::SampleGroups Recorder::GetListSampleGroupsAudioCopy() const {
    const std::lock_guard lock(_mutex);
    return _buffer->AudioGroups();
}

bool Recorder::HasRecording() const {
    const std::lock_guard lock(_mutex);
    // True for buffered pictures as well, whether or not a file is being written.
    return !_buffer->VideoGroups().empty();
}

void Recorder::ClearRecordingSampleGroups() {
    const std::lock_guard lock(_mutex);
    _buffer->Clear();
    // Whatever is added next must again start at a key frame, as the pictures it could refer to
    // are gone.
    _buffer->BeginAtKeyFrame();
}
