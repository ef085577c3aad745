#pragma once

#include <QTimer>

#include "streaming/rtsp/MediaPipeline.h"
#include "streaming/rtsp/RTSPClient.h"

/// Everything that lives on an RTSP decoder's thread. It is made on the UI thread, empty; `Start` and all later
/// calls are made on its own.
class RTSPStream final : public QObject {
public:
    RTSPStream(std::shared_ptr<DecoderLog> log, std::shared_ptr<StatePublisher> publisher,
               std::shared_ptr<Recorder> recorder)
        : _log(std::move(log)), _publisher(std::move(publisher)), _recorder(std::move(recorder)) {}

    void Start(RTSPOptions options, MediaOutput::Targets targets, std::shared_ptr<const AtomicBool> bPause);
    /// Stops the players at once, then ends the session.
    Task<> StopAsync();

    MediaPipeline& Pipeline() { return _pipeline.value(); }

private:
    void PublishStatistics();

    const std::shared_ptr<DecoderLog> _log;
    const std::shared_ptr<StatePublisher> _publisher;
    const std::shared_ptr<Recorder> _recorder;
    std::optional<MediaPipeline> _pipeline;
    std::optional<RTSPClient> _client;
    QTimer _statisticsTimer{this};
};
