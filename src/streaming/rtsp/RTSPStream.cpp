/*
 * Ties the media pipeline and the RTSP client together and publishes their statistics every 500 ms
 * from `Start` until `StopAsync`. The client is constructed with the pipeline, so the pipeline has
 * to be made first.
 */
#include "streaming/rtsp/RTSPStream.h"

namespace {
constexpr auto kStatisticsInterval = 500ms;
}

void RTSPStream::Start(RTSPOptions options, MediaOutput::Targets targets, std::shared_ptr<const AtomicBool> bPause) {
    _pipeline.emplace(std::move(targets), std::move(bPause), *_log, *_publisher, *_recorder);
    _client.emplace(std::move(options), *_log, *_pipeline, *_publisher);
    _statisticsTimer.callOnTimeout([this] { Guarded([&] { PublishStatistics(); }); });
    _statisticsTimer.start(kStatisticsInterval);
}

Task<> RTSPStream::StopAsync() {
    _statisticsTimer.stop();
    if (_pipeline) _pipeline->Output().StopRendering();
    if (_client) co_await _client->StopAsync();
}

// Dereferences both optionals unchecked: the timer that calls it starts only once `Start` has
// filled them.
void RTSPStream::PublishStatistics() {
    _client->CollectStatistics();
    _pipeline->CollectStatistics();
    _publisher->Publish();
}
