#pragma once

#include "streaming/MediaOutput.h"
#include "streaming/rtp/RTPReceiver.h"
#include "streaming/rtsp/StreamState.h"

class AtomicBool;
class DecoderLog;
class Recorder;

/// The road of a stream's media, on the stream's thread: packets to the RTP receiver, its samples to the recorder
/// and the players. It outlasts reconnections.
class MediaPipeline final : private RTPListener {
public:
    using SendReport = std::function<void(std::span<const std::uint8_t>)>;

    /// `log`, `publisher` and `recorder` must outlive the pipeline.
    MediaPipeline(MediaOutput::Targets targets, std::shared_ptr<const AtomicBool> bPause, DecoderLog& log,
                  StatePublisher& publisher, Recorder& recorder);

    /// Where receiver reports go.
    void SetReportSender(SendReport sendReport) { _sendReport = std::move(sendReport); }

    /// The old connection is gone: the players get empty sources and the outcome is open again.
    void InitializeMediaElements();
    /// A new connection is about to be made: everything known of the old stream is forgotten.
    void InitializeParams();
    void Configure(const MediaDescription& description);
    void ProcessPacket(PackeType pt, std::span<const std::uint8_t> abPacket, RTPReceiver::TimePoint arrival);

    /// Since the last `InitializeParams`.
    bool HasReceivedRTP() const { return _receiver.HasReceivedRTP(); }
    /// On any connection.
    bool HasPlayed() const { return _bHasPlayed; }
    /// The player is so far behind that reading should wait.
    bool IsCongested() const;

    /// Copies the receiver's and the players' figures into the state.
    void CollectStatistics();

    MediaOutput& Output() { return _output; }

private:
    MediaOutput::Listener OutputListener(std::shared_ptr<const AtomicBool> bPause);
    void OnVideoPlayStarted();

    // RTPListener
    void OnParameterSets(const ParameterSets& sets) override;
    void QueueParameterSets(const std::vector<VideoSample>& samples) override { _output.QueueParameterSets(samples); }
    void SetupMediaElement(const ParameterSets& sets) override { _output.SetupMediaElement(sets); }
    void InitializeOpenSource(const ParameterSets& sets) override { _output.InitializeOpenSource(sets); }
    void OnVideoSample(const VideoSample& sample) override;
    void OnJPEGFrame(const Sample& sample, PictureSize size) override;
    void OnAudioSample(const Sample& sample) override;
    void SendRTCPReport(std::span<const std::uint8_t> report) override;
    void ShowStatus(const QString& sStatus) override;
    void AddLog(const QString& sEntry) override;
    void LogMessage(const QString& sMessage) override;

    DecoderLog& _log;
    StatePublisher& _publisher;
    StreamState& _state;
    Recorder& _recorder;
    const bool _bMuted;
    const bool _bUseOpenSouce;
    SendReport _sendReport;
    bool _bHasPlayed = false;
    bool _bIsMediaElementSetup = false;  // the sound of a JPEG stream

    MediaOutput _output;
    RTPReceiver _receiver;
};
