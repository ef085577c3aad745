/*
 * Joins the RTP receiver to the players and the recorder, and keeps the stream's state in step
 * with what passes. Packets enter through `ProcessPacket`; the receiver calls back through the
 * `RTPListener` overrides, which hand its samples on and note in `_state` what they show. `_state`
 * refers to the publisher's state, so a change there is followed by `Publish`, at once or by a
 * later caller. A description reaches receiver, players and recorder through `Configure`.
 */
#include "streaming/rtsp/MediaPipeline.h"

#include "core/AtomicBool.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "streaming/recording/Recorder.h"
#include "streaming/rtsp/DecoderLog.h"

namespace {

/// Twenty times the length at which the player's queue is cut back to a key frame.
constexpr int kCongestedQueueLength = 20 * 64;

}  // namespace

// Members are initialised in the order of their declaration: `_bMuted` and `_bUseOpenSouce` are
// read before `_output` takes `targets` by move, and `_log` is bound before `OutputListener` uses
// it. Declaring `_output` ahead of them would break both.
MediaPipeline::MediaPipeline(MediaOutput::Targets targets, std::shared_ptr<const AtomicBool> bPause, DecoderLog& log,
                             StatePublisher& publisher, Recorder& recorder)
    : _log(log),
      _publisher(publisher),
      _state(publisher.State()),
      _recorder(recorder),
      _bMuted(targets.bMuted),
      _bUseOpenSouce(targets.bUseOpenSouce),
      _output(std::move(targets), OutputListener(std::move(bPause))),
      _receiver(*this, std::chrono::steady_clock::now()) {}

// Runs while the pipeline is still being constructed, so its body may use only members declared
// before `_output`. `AddLog` holds the logger itself, most of the others hold `this`. A null
// `bPause` means never paused.
MediaOutput::Listener MediaPipeline::OutputListener(std::shared_ptr<const AtomicBool> bPause) {
    return {
        .AddLog = [logger = _log.Logger()](const QString& sText) { logger->AddLog(sText); },
        .IsPaused = [bPause] { return bPause && bPause->bValue(); },
        .ShowStatus = [this](const QString& sStatus, bool bLog) { _log.ShowStatus(sStatus, bLog); },
        .OnVideoPlayStarted =
            [this] {
                OnVideoPlayStarted();
                _publisher.Publish();
            },
        .OnPictureSize =
            [this](QSize size) {
                _state.size = {size.width(), size.height()};
                _publisher.Publish();
            },
        .SetShowStatus = [this](bool bShowStatus) { _state.bShowStatus = bShowStatus; },
    };
}

void MediaPipeline::InitializeMediaElements() {
    _output.InitializeMediaElements();
    // Lets the next JPEG frame set up the sound again, since the players have just lost their
    // sources.
    _bIsMediaElementSetup = false;
    _state.bVideoPlayStarted.reset();
    _publisher.Publish();
}

void MediaPipeline::InitializeParams() {
    _receiver.Reset();
    _recorder.RestartStream();
    _state.RTSPStartTime = std::chrono::steady_clock::now();
    _state.parameterSets = {};
    // Comes after the resets, so that the state published next carries the fresh figures and not
    // those of the old stream.
    CollectStatistics();
    _publisher.Publish();
}

void MediaPipeline::Configure(const MediaDescription& description) {
    auto rtp = description.rtp;
    rtp.bMuted = _bMuted;
    rtp.bUseOpenSouce = _bUseOpenSouce;
    _output.SetAudioFormat({rtp.AudioEncodingName, description.Wfx, description.HEAACwf});
    // Only the encoding is known here; `OnParameterSets` replaces this entry once the receiver
    // reports the sets.
    _recorder.SetParameterSets({.encoding = description.videoEncoding});
    _recorder.SetAudioFormat({.AudioEncodingCommonName = description.AudioEncodingCommonName,
                              .ClockRateAudioHZ = rtp.ClockRateAudioHZ,
                              .bitrate = description.bitrate,
                              .HEAACwf = description.HEAACwf,
                              .Wfx = description.Wfx.value_or(WaveFormatEx())});
    // Comes last because `rtp` is moved away, and the calls above still read its audio name and
    // clock rate.
    _receiver.Configure(std::move(rtp));

    _state.description = description;
    _state.videoEncoding = description.videoEncoding;
    if (!description.sVideoFailureInformation.isEmpty()) {
        _state.sVideoFailureInformation = description.sVideoFailureInformation;
    }
    // False means failed, while an empty value means still undecided; a mere warning text leaves
    // it undecided.
    if (description.bVideoFailed) _state.bVideoPlayStarted = false;
    _publisher.Publish();
}

void MediaPipeline::ProcessPacket(PackeType pt, std::span<const std::uint8_t> abPacket,
                                  RTPReceiver::TimePoint arrival) {
    _receiver.ProcessRTPandRTCPPacket(pt, abPacket, arrival);
}

bool MediaPipeline::IsCongested() const {
    // The limit is 20 * 64 = 1280 samples: 1280 queued are still accepted, 1281 are congestion.
    return _output.QueuedVideoCount() > kCongestedQueueLength;
}

void MediaPipeline::CollectStatistics() {
    _state.rtp = _receiver.Statistics();
    _state.output = _output.GetSummary();
    _state.sAudioSampleSummary = _recorder.GetAudioSmapleSummary();
}

void MediaPipeline::OnVideoPlayStarted() {
    // A JPEG stream comes here with each frame, so the time is taken only on the change from empty
    // or false to true.
    if (_state.bVideoPlayStarted != true) _state.VideoStartDateTime = std::chrono::steady_clock::now();
    _state.bVideoPlayStarted = true;
    _bHasPlayed = true;
}

void MediaPipeline::OnParameterSets(const ParameterSets& sets) {
    _recorder.SetParameterSets(sets);
    _state.parameterSets = sets;
    _publisher.Publish();
}

void MediaPipeline::OnVideoSample(const VideoSample& sample) {
    _state.bShowStatus = false;
    // Also before the player has started: it is the first key frame that starts it.
    _recorder.AddVideo(sample);
    _output.QueueVideo(sample);
}

// A JPEG frame is a whole picture: it travels in the state and to `RenderJPEGAsync`, not through
// the recorder or the video queue.
void MediaPipeline::OnJPEGFrame(const Sample& sample, PictureSize size) {
    QByteArray abJPEG(static_cast<qsizetype>(sample->getDataSizeTotal()), Qt::Uninitialized);
    sample->CopyTo({reinterpret_cast<std::uint8_t*>(abJPEG.data()), sample->getDataSizeTotal()});

    _state.videoEncoding = VideoEncoding::JPEG;
    _state.abJPEG = abJPEG;
    _state.size = size;
    _state.bShowStatus = false;
    OnVideoPlayStarted();
    _publisher.Publish();
    _output.RenderJPEGAsync(abJPEG);

    // The exchange lets only the first frame after `InitializeMediaElements` through; a muted
    // stream never reaches it.
    if (!_bMuted && !std::exchange(_bIsMediaElementSetup, true)) {
        _log.ShowStatus("Media playing has started");
        _output.SetupMediaElementAudioOnly();
    }
}

void MediaPipeline::OnAudioSample(const Sample& sample) {
    _recorder.AddAudio(sample);
    // Asked after `AddAudio`, so the state that this sample leaves the recorder in decides whether
    // the players get it.
    if (_recorder.eRecordingState() != RecordingState::Processing) _output.QueueAudio(sample);
}

void MediaPipeline::SendRTCPReport(std::span<const std::uint8_t> report) {
    if (_sendReport) _sendReport(report);
}

void MediaPipeline::ShowStatus(const QString& sStatus) {
    _log.ShowStatus(sStatus);
}

void MediaPipeline::AddLog(const QString& sEntry) {
    _log.AddLog(sEntry);
}

void MediaPipeline::LogMessage(const QString& sMessage) {
    Utility::LogMessageJsonAsync(sMessage);
}
