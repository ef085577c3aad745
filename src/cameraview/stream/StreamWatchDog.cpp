#include "cameraview/stream/StreamWatchDog.h"

#include "cameraview/ViewState.h"
#include "controls/Commands.h"
#include "streaming/mjpeg/MJPEGDecoder.h"
#include "streaming/rtsp/RTSPDecoder.h"
#include "streaming/rtsp/StreamState.h"

namespace {
constexpr auto kInterval = 500ms;
}

StreamWatchDog::StreamWatchDog(ViewState& state, std::function<void()> setUpAgain)
    : _state(state), _setUpAgain(std::move(setUpAgain)) {
    _timer.callOnTimeout([this] {
        try {
            Pass();
        } catch (const std::exception& ex) {
            _timer.stop();
            ShowUnexpectedFailure("Exception from WatchDog():", ex);
        }
    });
}

void StreamWatchDog::WatchDog() {
    if (!_timer.isActive()) _timer.start(Scaled(kInterval));
}

void StreamWatchDog::Stop() {
    if (!_timer.isActive()) return;
    _timer.stop();
    _state.SetIsDecoding(false);
    PCLUtility::AddLog("Exited watchdog of a window.");
}

void StreamWatchDog::SetSettingUp(bool bSettingUp) {
    _bSettingUp = bSettingUp;
    _lastGood = Clock::now();
}

void StreamWatchDog::Pass() {
    if (_state.bDisposed.IsCancelled()) return Stop();

    const auto lastPlayed = LastPlayed();
    if (lastPlayed) _lastGood = *lastPlayed;
    _state.SetShowStatus(!lastPlayed);
    if (_state.decoder) ShowDecoderStatus(lastPlayed.has_value());

    if (!_bSettingUp && !ReconnectsByItself() && Clock::now() - _lastGood > Scaled(REFRESH_TIMEOUT_MS)) _setUpAgain();
}

std::optional<StreamWatchDog::Clock::time_point> StreamWatchDog::LastPlayed() const {
    if (!_state.decoder || _state.decoder->bVideoPlayStarted != true) return std::nullopt;
    if (const auto* mjpeg = dynamic_cast<const MJPEGDecoder*>(_state.decoder.get())) {
        if (Clock::now() - mjpeg->lastFrameTime > Scaled(REFRESH_TIMEOUT_MS)) return std::nullopt;
        return mjpeg->lastFrameTime;
    }
    if (const auto rtsp = _state.rtspDecoder(); rtsp && rtsp->State().bGivenUp) return std::nullopt;
    return Clock::now();
}

void StreamWatchDog::ShowDecoderStatus(bool bPlaying) {
    VideoDecoder& decoder = *_state.decoder;
    if (_state.rtspDecoder()) {
        if (bPlaying) _state.SetIsDecoding(false);
        if (!decoder.sMessage.isEmpty()) _state.SetTip(std::exchange(decoder.sMessage, {}));
    } else {
        // An MJPEG stream has no start-up phase, and does not show its failure by itself.
        _state.SetIsDecoding(false);
        if (decoder.bVideoPlayStarted == false) _state.SetTip(decoder.sVideoFailureInformation);
    }
}

/// The software decoder is left to its own reconnecting for as long as it tries.
bool StreamWatchDog::ReconnectsByItself() const {
    const auto rtsp = _state.rtspDecoder();
    return rtsp && rtsp->bUseOpenSouce && !rtsp->State().bGivenUp;
}
