#include "cameraview/stream/StreamWatchDog.h"

#include "cameras/CredentialRefusals.h"
#include "cameraview/ViewState.h"
#include "controls/Commands.h"
#include "core/Strings.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/mjpeg/MJPEGDecoder.h"
#include "streaming/rtsp/RTSPDecoder.h"
#include "streaming/rtsp/StreamState.h"

namespace {

constexpr auto kInterval = 500ms;
/// An RTSP decoder that has never played gives up within two of its ticks after ten seconds of silence.
constexpr auto kVerdictMax = 2 * StreamWatchDog::REFRESH_TIMEOUT_MS;
/// How long a decoder may wait for the verdict on a log-in: its own time for it, and a moment to give it up.
constexpr auto kLogInWait = LogInRefusals::kLogInTimeout + 2s;

bool HasFailed(const RTSPDecoder& rtsp) {
    return rtsp.bVideoPlayStarted == false || rtsp.State().bGivenUp;
}

}  // namespace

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
    NoteRefusal();  // a view left as soon as it says so keeps its camera from being asked again all the same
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
    if (_watched != _state.streamEnded) {
        _watched = _state.streamEnded;
        _watchedSince = Clock::now();
        _bPlayed = false;
        _bNoted = false;
        _playingSince.reset();
    }
    // A decoder that waits for its turn to log in has not begun; its time to come to a verdict begins after.
    if (const auto rtsp = _state.rtspDecoder(); rtsp && rtsp->State().bWaitingForTurn) _watchedSince = Clock::now();

    const bool bOutcomeAwaited = !_state.started.IsSet();
    const auto lastPlayed = LastPlayed();
    if (lastPlayed) {
        _lastGood = *lastPlayed;
        _bPlayed = true;
        _state.ClearVerdict();
        if (HasShownItsPicture()) _state.started.Set();
    }
    _state.SetShowStatus(!lastPlayed);
    if (_state.decoder) ShowDecoderStatus(lastPlayed.has_value());
    if (const auto rtsp = _state.rtspDecoder(); rtsp && !lastPlayed) TakeVerdict(*rtsp);
    if (dynamic_cast<const MJPEGDecoder*>(_state.decoder.get())) NoteRefusal();

    if (_bSettingUp || LeavesDecoderAlone() || Clock::now() - _lastGood <= Scaled(REFRESH_TIMEOUT_MS)) return;
    // A host that waits for the outcome, such as a sequence, moves on first, and this camera is not asked again.
    if (bOutcomeAwaited) return _state.started.Set();
    // A stream that played and was lost may have lost it to a password changed on the camera, and every view of the
    // account would then log in again together.
    if (const auto rtsp = _state.rtspDecoder(); rtsp && _bPlayed) rtsp->DoubtAcceptance();
    _setUpAgain();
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

bool StreamWatchDog::HasShownItsPicture() {
    // A stream plays before its first picture is drawn, and that can take seconds: a live stream joined between its
    // key frames brings only its parameter sets until the next one.
    if (_state.img && _state.img->ShownCount() > 0) return true;
    // A picture that nobody draws, or that never comes, is waited for no longer than a stream without video.
    const auto now = Clock::now();
    if (!_playingSince) _playingSince = now;
    return now - *_playingSince > Scaled(REFRESH_TIMEOUT_MS);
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

void StreamWatchDog::TakeVerdict(const RTSPDecoder& rtsp) {
    // Held back, it asks nothing until the count lets it go: why stands as a verdict does, also over the text of an
    // earlier decoder's.
    if (rtsp.State().bHeldBack) _state.ShowVerdict();
    if (!HasFailed(rtsp)) return;
    _state.SetIsDecoding(false);  // it does nothing more by itself
    _state.ShowVerdict();
    _state.started.Set();
    if (rtsp.State().bCredentialsRefused && _state.ni()) {
        NoteRefusal();
        // Nothing asks the camera again, so this stays the last word: a text that the set-up writes later, such as
        // the PTZ set-up's, would hide why there is no picture.
        _state.SetTip(rtsp.sVideoFailureInformation);
    }
}

void StreamWatchDog::NoteRefusal() {
    // Once: a Refresh forgets the refusal while this decoder is still being let go, and noting it again then would
    // hold back the next one.
    if (!_state.ni() || _bNoted) return;
    if (const auto rtsp = _state.rtspDecoder(); rtsp && rtsp->State().bCredentialsRefused) {
        _bNoted = true;
        // It sends a refused password once and gives up.
        CredentialRefusals::Note(*_state.ni(), rtsp->sVideoFailureInformation, rtsp->State().sRefusedService, true);
    } else if (const auto* mjpeg = dynamic_cast<const MJPEGDecoder*>(_state.decoder.get());
               mjpeg && mjpeg->bCredentialsRefused) {
        _bNoted = true;
        CredentialRefusals::Note(*_state.ni(), XRUtils::GetString("the_camera_refused_the_user_name_or_password_"),
                                 mjpeg->StreamingUri.toString());
    }
}

bool StreamWatchDog::LeavesDecoderAlone() const {
    if (const auto* mjpeg = dynamic_cast<const MJPEGDecoder*>(_state.decoder.get())) {
        // It may be asking a camera that refused the password again, and a new one would begin to count anew. While
        // it asks, cutting it short would drop a log-in that the camera counts without anyone hearing its refusal.
        if (mjpeg->bCredentialsRefused || mjpeg->IsAskingAgain()) return true;
        // Until it has an outcome: a slow camera's verdict on its log-in may take the log-in's whole time.
        return !mjpeg->bVideoPlayStarted.has_value() &&
               Clock::now() - _watchedSince < Scaled(kVerdictMax + LogInRefusals::kLogInTimeout);
    }
    const auto rtsp = _state.rtspDecoder();
    if (!rtsp) return false;
    const StreamState& stream = rtsp->State();
    // Only the count of refusals ends the wait, and a new decoder would wait the same.
    if (stream.bCredentialsRefused || stream.bWaitingForTurn) return true;
    // The software decoder is left to its own reconnecting for as long as it tries.
    if (rtsp->bUseOpenSouce) return !stream.bGivenUp;
    // A slow camera's log-in is not cut short: the camera has counted the request already, and a new decoder would
    // not hear that it refused it. The decoder gives it its time, and then ends it as unanswered.
    if (!_bPlayed && stream.logInSent && Clock::now() - *stream.logInSent < Scaled(kLogInWait)) return true;
    // A new decoder would start again from nothing, and its texts would hide why this one has no picture yet.
    return !_bPlayed && !HasFailed(*rtsp) && Clock::now() - _watchedSince < Scaled(kVerdictMax);
}
