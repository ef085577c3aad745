/*
 * Makes a `Lens` when the panel is first shown and passes the buttons' presses on to it. The lens
 * is bound to the profile it was made for, so a reset or another profile drops it, and the next
 * showing makes a new one. `_bHeld` pairs each press with one release.
 */
#include "cameraview/ptz/UserControlFocus.h"

#include "cameraview/ptz/Lens.h"
#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Strings.h"

namespace {

Task<> InitializeAsync(std::shared_ptr<Lens> lens, CancelToken disposed) {
    // The lens is asked first, and the message appears only if the view has not been disposed
    // meanwhile; a slow answer would otherwise speak of a camera that is no longer shown.
    if (co_await lens->InitializeAsync() || disposed.IsCancelled()) co_return;
    Utility::ShowMessageAsync(
        XRUtils::GetString("this_onvif_device_does_not_seem_to_support_onvif_based_focus_function_"));
}

}  // namespace

void UserControlFocus::OnReset() {
    // Must come before the lens is dropped, because a button still held needs it to send the stop.
    btFocus_PointerReleased();
    _lens.reset();
    btCloseFocus_Click();
}

void UserControlFocus::OnSetupStarted() {
    if (_lens && _state->si()->sProfileToken != _sProfileToken) OnReset();
}

void UserControlFocus::btShowFocus_Click() {
    const auto ni = _state->ni();
    if (!_lens && ni && ni->onvifDevice) {
        _sProfileToken = _state->si()->sProfileToken;
        _lens = std::make_shared<Lens>(ni, _sProfileToken, _ptz.DeviceTime());
        Detach(InitializeAsync(_lens, _state->bDisposed), "Exception from Initialize():");
    }
    Set(_bShowFocus, true);
}

void UserControlFocus::btFocus_PointerPressed(bool bFar) {
    if (!_lens) return;
    _bHeld = true;
    _state->controlLayer->SetPinned(this, true);
    Detach(_lens->MoveAsync(bFar), "Exception in focusMove():");
}

void UserControlFocus::btFocus_PointerReleased() {
    // `_bHeld` is set only when there is a lens, and `OnReset` releases before dropping it, so
    // `_lens` is not null below. A release without a press ends here.
    if (!std::exchange(_bHeld, false)) return;
    Detach(_lens->StopMove(), "Exception from onClick():");
    _state->controlLayer->ShowFor();
    _state->controlLayer->SetPinned(this, false);
}

void UserControlFocus::btSimpleFocus_Click() {
    if (_lens) Detach(_lens->SimpleFocusAsync());
}

void UserControlFocus::btResetFocus_Click() {
    if (_lens) Detach(_lens->ResetFocusAsync(), "Exception from btResetFocus_Click():");
}

bool UserControlFocus::bTechwinVarFocus() const {
    return _lens && _lens->bTechwinVarFocus();
}
