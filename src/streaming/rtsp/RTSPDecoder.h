#pragma once

#include <chrono>
#include <optional>
#include <span>

#include "codec/VideoEncoding.h"
#include "mp4/FragmentedFile.h"
#include "platform/logins/LogInRefusals.h"
#include "playback/Picture.h"
#include "streaming/VideoDecoder.h"
#include "streaming/recording/RecordedAudio.h"

class DecoderLog;
class MediaPipeline;
class MediaPlayer;
class Recorder;
class RTSPStream;
class StatePublisher;
class StreamThread;
class VideoCanvas;
struct RTSPOptions;
struct StreamState;

/// Plays a camera's RTSP stream over TCP, UDP or the HTTP tunnel, and reconnects by itself once it has worked.
///
///     decoder->StreamingUri = ...; decoder->transportProtocol = TransportProtocol::TCP;
///     decoder->img = canvas;
///     decoder->MpeVideo = std::make_shared<MediaPlayer>(canvas);
///     decoder->MpeAudio = std::make_shared<MediaPlayer>();
///     decoder->StartDecoding();
///
/// This is only the face, on the UI thread; no call waits. The work is done by an `RTSPStream` on a thread of its own,
/// which sends copies of its state here. After `Dispose` that thread sends TEARDOWN, closes its sockets and ends;
/// `PendingWork::AllDoneAsync` waits for that.
class RTSPDecoder final : public VideoDecoder {
public:
    RTSPDecoder();
    ~RTSPDecoder() override;

    // Set before the start, besides the members of `VideoDecoder`.
    /// Shows JPEG pictures and those of the software path.
    std::shared_ptr<VideoCanvas> img;
    std::shared_ptr<MediaPlayer> MpeVideo;
    std::shared_ptr<MediaPlayer> MpeAudio;
    /// No audio track is set up.
    bool bMuted = false;
    /// Pictures go straight to `img` as they are decoded, not through `MpeVideo`.
    bool bUseOpenSouce = false;
    /// Replaces the address's port unless it is negative.
    int iRTSP_OverwritePort = -1;
    /// Requests carry a dotted number in place of a host name.
    bool RemoveAlphabetsInURL = false;

    /// Credentials in the address are taken out of it, and used when `sUserName` is empty.
    void StartDecoding() override;
    void Dispose(bool bDisposing = true) override;
    void StopRendering() override;
    void ShowStatus(const QString& sStatus, bool bLog) override;
    QString VideoInfo() const override;
    void LogSummary() override;

    /// Rebuilds the players, beginning with the parameter sets and the last key frame.
    void ReinitializeMediaPlayerElements();

    /// The port in use, once started.
    int iPort() const { return _iPort; }
    /// Known once the stream plays.
    VideoEncoding videoEncoding() const;
    /// "AAC", "G.711 µ-law" or "G.711 A-law"; empty without sound.
    QString AudioEncodingCommonName() const;
    /// The parameter sets; empty until they are known.
    std::span<const std::uint8_t> GetSPS() const;
    std::span<const std::uint8_t> pPS() const;
    /// The last picture of the software path; null before the first, and on the other path.
    PicturePtr bgraLast() const;
    /// From the start of the connection to the start of the video.
    std::chrono::duration<double> tsRTSPHandshakeTime() const;
    /// All else that is known of the stream (streaming/rtsp/StreamState.h).
    const StreamState& State() const { return *_state; }

    // Recording, in the order of the calls; streaming/recording/Recorder.h has the details. `Dispose` ends a running
    // recording with its last fragment, and it can still be finished afterwards.
    /// What `Utility::StartFragmentedMP4` needs to begin a file.
    MP4::StreamFormat RecordingFormat() const;
    /// False unless `eRecordingState` was `Idle`.
    bool StartRecording(std::shared_ptr<MP4::FragmentedFile> stream);
    /// Writes the last fragment and closes the file. False when nothing was being recorded or that write failed.
    Task<bool> StartFinishingRecordingAsync();
    /// The G.711 sound of the recording just finished.
    RecordedAudio TakeRecordedAudio();
    /// The pictures in the recording just finished, and those left out of it because no key frame came before them.
    std::size_t RecordedPictureCount() const;
    std::size_t WaitedOutPictureCount() const;
    /// From `Processing` back to `Idle`.
    void FinishRecording();
    bool HasAudioForRecording() const { return bEnableAudioInRecording && !AudioEncodingCommonName().isEmpty(); }

    /// The stream is given up to be set up again after it had played (it stalled, broke or fell silent), as when the
    /// password has changed on the camera: the acceptance of its credentials is no longer taken as confirmed, so that
    /// the log-ins of the streams set up again go one first (platform/logins/LogInRefusals.h).
    void DoubtAcceptance() const;

    /// Queues a call for the stream's thread, ahead of a later `Dispose`. False, and no call, unless that thread runs.
    bool Post(std::function<void(MediaPipeline&)> call);

private:
    RTSPOptions PrepareOptions();
    void TakeCredentials();
    void StartStream(const RTSPOptions& options);
    void TakeState();

    const std::shared_ptr<DecoderLog> _log;
    const std::unique_ptr<StreamState> _state;
    const std::shared_ptr<Recorder> _recorder;
    std::shared_ptr<StatePublisher> _publisher;
    std::unique_ptr<StreamThread> _thread;
    RTSPStream* _stream = nullptr;               // belongs to the thread, and is only touched there
    std::optional<LogInRefusals::LogIn> _logIn;  // of the service that its requests go to, once started
    int _iPort = 0;
};
