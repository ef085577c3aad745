#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "mp4/FragmentedFile.h"
#include "streaming/RecordingState.h"
#include "streaming/recording/RecordedAudio.h"

class DebugLogger;
class FragmentQueue;
class RecordingBuffer;

/// Records one stream. While idle it keeps the last five seconds or so, from a key frame on, and they become the
/// beginning of the next recording; while recording it hands a fragment to a worker about every five seconds.
///
/// The stream's thread feeds it and the UI thread starts and finishes it. They share one lock, which is never held
/// during I/O, so neither waits for the disk, and a recording can still be finished after its stream has ended.
///
///     StartFragmentedMP4(file, recorder.Format()) -> StartRecording(file) -> StartFinishingRecordingAsync()
///         -> TakeRecordedAudio() -> FinishRecording()
class Recorder {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// `clock` times the pictures of cameras whose RTP clock runs too slowly.
    explicit Recorder(std::shared_ptr<DebugLogger> debugLogger, Clock clock = std::chrono::steady_clock::now);
    /// A recording that is still running gets its last fragment.
    ~Recorder();

    /// A new connection begins: its times start anew, and its pictures do not follow from the earlier ones.
    void RestartStream();
    void SetParameterSets(const ParameterSets& sets);
    /// Whether sound is recorded at all; it is unless this says otherwise.
    void EnableAudio(bool bEnable) { _bEnableAudio = bEnable; }
    void SetAudioFormat(const MP4::AudioFormat& audio);
    /// One whole H.264 or H.265 picture, in decoding order.
    void AddVideo(const VideoSample& sample);
    /// One AAC access unit or block of PCM, whichever the audio format says.
    void AddAudio(const Sample& sample);

    RecordingState eRecordingState() const { return _eRecordingState; }
    /// The stream as it is now; its picture size is that of the parameter sets, or 0.
    MP4::StreamFormat Format() const;
    /// The queued AAC groups, for the log.
    QString GetAudioSmapleSummary() const;

    /// Starts recording into a file that `StartFragmentedMP4` has begun. False unless the recorder was idle.
    bool StartRecording(std::shared_ptr<MP4::FragmentedFile> stream);
    /// Enters `Recording` without a file, so nothing is written. Reports any state but `Idle`.
    void StartRecording();
    /// Writes what is left and closes the file. False when no recording was running or its end could not be written.
    /// The state is `Processing` from the call on, until `FinishRecording`.
    Task<bool> StartFinishingRecordingAsync();
    /// The G.711 sound of the recording that was finished last. Take it before the next one is finished.
    RecordedAudio TakeRecordedAudio();
    /// From `Processing` back to `Idle`; any other state stays.
    void FinishRecording();
    /// The stream is over for good: a running recording gets its last fragment, and the pre-buffer is let go.
    /// `StartFinishingRecordingAsync` still tells how that recording ended.
    void EndStream();

    /// The closed groups that have not been written, as `Utility::FinishRecording` takes them.
    MP4::SampleGroups GetListSmapleGroupsVideoCopy() const;
    MP4::SampleGroups GetListSampleGroupsAudioCopy() const;
    /// Whether there is a closed group of pictures.
    bool HasRecording() const;
    /// Drops every sample that has not been written.
    void ClearRecordingSampleGroups();
    /// How many pictures have gone into fragments since the recording started.
    std::size_t RecordedPictureCount() const { return _uiRecordedPictures; }
    /// How many of the recording's pictures were left out because no key frame had come before them.
    std::size_t WaitedOutPictureCount() const { return _uiWaitedOutPictures; }
    /// The seconds of each track that have gone into fragments since the recording started.
    double dRecordingVideoDuration() const { return _dRecordingVideoDuration; }
    double dRecordingAudioDuration() const { return _dRecordingAudioDuration; }

private:
    void AddMP4FragmentAsync(MP4::Fragment fragment, bool bCloseStream);
    bool IsWriting() const;
    void CloseRecording();
    void ClearBuffer();

    const std::shared_ptr<DebugLogger> _debugLogger;
    const Clock _clock;
    mutable std::mutex _mutex;
    std::atomic<RecordingState> _eRecordingState = RecordingState::Idle;
    std::atomic<bool> _bEnableAudio = true;
    MP4::StreamFormat _format;
    const std::unique_ptr<RecordingBuffer> _buffer;
    std::shared_ptr<FragmentQueue> _fragments;  ///< of the running recording
    MP4::StreamFormat _fileFormat;              ///< what the running recording's file declares
    bool _bParameterSetsChanged = false;        ///< since that file was begun
    std::chrono::steady_clock::time_point _recordingStartTime;
    std::atomic<double> _dRecordingVideoDuration = 0;
    std::atomic<double> _dRecordingAudioDuration = 0;
    std::atomic<std::size_t> _uiRecordedPictures = 0;
    std::atomic<std::size_t> _uiWaitedOutPictures = 0;
    RecordedAudio _recordedAudio;
};
