/*
 * Sends each input either to the camera's head or to the on-screen transform, with `IsOptical`
 * asked anew for each input. Optical moves go through `MoveAsync`, which waits for the camera's
 * clock first; digital ones go through `Change`, which signals only a real difference.
 * `SetUpAsync` runs when a stream starts and stores the options that later moves pass along. A
 * held press shares an `AtomicBool` with the move it began, so a release needs no handle to the
 * running coroutine.
 */
#include "cameraview/ptz/PTZControl.h"

#include "cameras/ONVIFDevice.h"
#include "cameras/ptz/PTZMoves.h"
#include "cameras/ptz/PTZSetup.h"
#include "cameraview/viewing/ViewLayout.h"
#include "core/Reports.h"
#include "core/Settings.h"

namespace {

// A gesture need not end at a scale of exactly 1, so a change of up to about 0.01 does not count:
// 1.005 is ignored, 1.05 zooms.
bool IsPinch(double dScale) {
    return std::abs(dScale - 1) > 0.01;
}

}  // namespace

// The clock, the options and the digital transform belong to one camera, so none of them may carry
// over to the next.
void PTZControl::OnCameraChanged() {
    _deviceTime = ONVIFDeviceTime(_state->ni() ? _state->ni()->sAddress : QString());
    _ptzConfiurationOptions = std::nullopt;
    ResetDigitalPTZ();
}

void PTZControl::OnStreamStarted() {
    Detach(SetUpAsync(), "Exception from the PTZ set-up:");
}

bool PTZControl::bIsONVIFPTZ() const {
    const auto ni = _state->ni();
    return ni && ni->mvtTye == NVTType::ONVIF && ni->onvifDevice &&
           ni->onvifDevice->bIsPTZ(_state->si()->sProfileToken);
}

bool PTZControl::AreGesturesOn() const {
    return _state->ni() && !Utility::GetOrSetDefaultSettingValue(Settings::DISABLE_PTZ_GESTURE_KEY);
}

Task<> PTZControl::SetUpAsync() {
    const auto self = shared_from_this();
    const auto ni = _state->ni();
    // Copied before the first wait, since the state may hold another stream's token by the time
    // the camera answers. It is checked after each wait, so a late answer cannot store options for
    // a stream that has ended.
    const auto ended = _state->streamEnded;
    const bool bHasHead = bIsONVIFPTZ();
    // Being capable and having a head in this profile are separate: a capable camera whose profile
    // has no PTZ only gets `SetupPTZ`, and `headFound` is not emitted for it.
    const bool bCapable = ni && ni->mvtTye == NVTType::ONVIF && (ni->IsPTCapable() || ni->IsZoomCapable());
    if (!bCapable && !bHasHead) co_return;

    const auto sProfileToken = _state->si()->sProfileToken;
    const auto dtDevice = co_await _deviceTime.GetONVIFDeviceTime();
    if (ended.IsCancelled()) co_return;
    if (bCapable) {
        Detach(IPSecurity::SetupPTZ(ni, ended, std::bind_front(&ViewState::SetTip, _state), dtDevice,
                                    ni->onvifDevice->GetProfile(sProfileToken)));
    }
    if (!bHasHead) co_return;
    if (!sProfileToken.isEmpty()) {
        auto options = co_await IPSecurity::GetPTZConfigurationOptions(ni, sProfileToken, dtDevice);
        if (ended.IsCancelled()) co_return;
        _ptzConfiurationOptions = std::move(options);
    }
    emit headFound();
}

void PTZControl::StartPTZ(double dPan, double dTilt, double dZoomRatio) {
    // Ends an earlier press that got no release, then gives this one a flag of its own. Setting
    // the old flag again could revive the earlier digital loop, which looks at it only every 10
    // ms.
    _bPTZActive->bValue(false);
    const auto bActive = _bPTZActive = std::make_shared<AtomicBool>(true);
    _state->controlLayer->SetPinned(this, true);
    if (!IsOptical()) return Detach(HoldDigitalAsync(dPan, dTilt, dZoomRatio));

    // A positive pan means left here, hence the changed sign. The command gets the flag of its own
    // press, so it can see a release that came while the clock was still being read.
    Detach(MoveAsync([=](auto ni, auto sToken, auto dtDevice, auto options) {
        return IPSecurity::DoContinuousPTZ(ni, sToken, -dPan, dTilt, dZoomRatio, dtDevice, options, bActive);
    }));
}

void PTZControl::StopPTZ() {
    // Only the call that clears the flag goes on, so a second release, or a reset without a press,
    // leaves the control layer alone.
    if (!_bPTZActive->TrySetFalse()) return;
    PCLUtility::AddLog("bPTZActive.bValue set to false");
    _state->controlLayer->ShowFor();
    _state->controlLayer->SetPinned(this, false);
}

Task<> PTZControl::HoldDigitalAsync(double dPan, double dTilt, double dZoomRatio) {
    const auto self = shared_from_this();
    const auto bActive = _bPTZActive;
    PCLUtility::AddLog("Started digital PTZ");
    while (bActive->bValue()) {
        // Each turn applies a hundredth of the step and then waits 10 ms, so holding makes about
        // one full step per second. A ratio of 1.2 becomes 1.002 per turn.
        Change([&](auto& transform) {
            transform.Step(dPan / 100, dTilt / 100, (dZoomRatio - 1) / 100 + 1, _layout.Size());
        });
        co_await Delay(10ms);
    }
    PCLUtility::AddLog("Ended digital PTZ");
}

void PTZControl::ZoomReset_Click() {
    if (!IsOptical()) return ResetDigitalPTZ();
    Detach(MoveAsync(
        [](auto ni, auto sToken, auto dtDevice, auto) { return IPSecurity::ResetZoom(ni, sToken, dtDevice); }));
}

// Plus and minus ignore `dStep`. Their factors are not inverses of each other: 1.2 times 0.8 is
// 0.96.
void PTZControl::KeyUp(int iKey, double dStep) {
    switch (iKey) {
        case Qt::Key_Left: return PanTilt(dStep, 0);
        case Qt::Key_Right: return PanTilt(-dStep, 0);
        case Qt::Key_Up: return PanTilt(0, dStep);
        case Qt::Key_Down: return PanTilt(0, -dStep);
        case Qt::Key_Plus: return Zoom(1.2);
        case Qt::Key_Minus: return Zoom(0.8);
        default: break;
    }
}

void PTZControl::LayoutRoot_PointerWheelChanged(int iDelta) {
    if (iDelta == 0 || !_state->ni()) return;
    // A delta of 120 gives a ratio of 1.12, and one of -120 gives 0.88.
    Zoom(iDelta / 1000.0 + 1);
    _state->controlLayer->Expire();
}

void PTZControl::gridVideo_ManipulationDelta(QPointF translation, double dScale) {
    if (!AreGesturesOn()) return;
    _state->controlLayer->Expire();
    if (IsOptical()) return;
    // A delta counts as a pinch or as a drag, not both: with a scale other than 1 its translation
    // is dropped.
    Change([&](auto& transform) {
        dScale != 1 ? transform.Pinch(dScale, _layout.Size()) : transform.Drag(translation, _layout.Size());
    });
}

void PTZControl::gridVideo_ManipulationCompleted(QPointF translation, double dScale) {
    _state->controlLayer->Hide();
    if (!AreGesturesOn() || !IsOptical() || _layout.Size().isEmpty()) return;
    // Pixels become a share of the view: 192 in a view 1920 wide is a pan of 0.1. The check for an
    // empty size above keeps the divisors from being zero.
    if (!translation.isNull())
        PanTilt(translation.x() / _layout.Size().width(), translation.y() / _layout.Size().height());
    if (IsPinch(dScale)) Zoom(dScale);
}

void PTZControl::PanTilt(double dPan, double dTilt) {
    if (!IsOptical()) return Change([&](auto& transform) { transform.Step(dPan, dTilt, 1, _layout.Size()); });
    Detach(MoveAsync([=](auto ni, auto sToken, auto dtDevice, auto options) {
        return IPSecurity::MovePanTilt(ni, sToken, -dPan, dTilt, dtDevice, options);
    }));
}

void PTZControl::Zoom(double dScale) {
    if (!IsOptical()) return Change([&](auto& transform) { transform.Zoom(dScale, _layout.Size()); });
    Detach(MoveAsync([=](auto ni, auto sToken, auto dtDevice, auto options) {
        return IPSecurity::DoZoom(ni, sToken, dScale, dtDevice, options);
    }));
}

Task<> PTZControl::MoveAsync(Move move) {
    const auto self = shared_from_this();
    // The token is copied before the wait, whereas the camera, the profile and the options are
    // read after it. The check in between therefore has to come first, or the move could go to
    // another camera.
    const auto disposed = _state->bDisposed;
    const auto dtDevice = co_await _deviceTime.GetONVIFDeviceTime();
    if (!disposed.IsCancelled())
        co_await move(_state->ni(), _state->si()->sProfileToken, dtDevice, _ptzConfiurationOptions);
}

void PTZControl::Change(const std::function<void(DigitalTransform&)>& change) {
    const auto before = _transform;
    change(_transform);
    if (_transform != before) emit transformChanged();
}
