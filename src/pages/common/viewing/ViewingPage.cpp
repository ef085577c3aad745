#include "pages/common/viewing/ViewingPage.h"

#include <utility>

#include "controls/AppWindow.h"
#include "core/Dialogs.h"
#include "core/ExtendedExecution.h"
#include "core/Settings.h"

namespace {

constexpr auto kDisplayOverCommandBar = 120s;

}  // namespace

ViewingPage::ViewingPage(const Setting<bool>& fullScreenKey, Cursor cursor)
    : _fullScreenKey(fullScreenKey),
      _cursor(cursor),
      _bDisablePTZGesture(Utility::GetOrSetDefaultSettingValue(Settings::DISABLE_PTZ_GESTURE_KEY)) {
    _hideCommands.setSingleShot(true);
    connect(&_hideCommands, &QTimer::timeout, this, [this] { SetShowCommands(false); });
}

void ViewingPage::BeginViewing() {
    auto* window = Window();
    if (!window) return;
    connect(window, &AppWindow::pointerMoved, this, &ViewingPage::ShowCommands);
    connect(window, &AppWindow::fullScreenChanged, this,
            [this, bWas = window->IsFullScreen()](bool bFullScreen) mutable {
                // Also by the window's own means, which the remembered choice must not undo.
                if (std::exchange(bWas, bFullScreen) != bFullScreen) _bFullScreenApplied = true;
                emit changed();
            });
    ShowCommands();
    _displayRequest.emplace();
    ExtendedExecutionHelper::RequestSession("Screen recording");
}

void ViewingPage::OnNavigatingFrom() {
    auto* window = Window();
    window->disconnect(this);
    _hideCommands.stop();
    window->SetCursorVisible(true);
    if (_bFullScreenApplied) Utility::SetSettingValue(_fullScreenKey, window->IsFullScreen());
    window->SetFullScreen(false);
    _displayRequest.reset();
    ExtendedExecutionHelper::ClearSession();
}

bool ViewingPage::OnKeyUp(const QKeyEvent&) {
    ShowCommands();
    return false;
}

void ViewingPage::ShowCommands() {
    // A tap leaves the pointer on the bar, so even there the commands must be able to come back.
    if (!_bCursorInCommandBar || !_bShowCommands) ShowCommandsFor(tsControlDisplay);
}

void ViewingPage::commandBar_PointerEntered() {
    _bCursorInCommandBar = true;
    ShowCommandsFor(kDisplayOverCommandBar);
}

void ViewingPage::commandBar_PointerExited() {
    _bCursorInCommandBar = false;
    // The bar also loses the pointer by hiding, which must not bring it back.
    if (_bShowCommands) ShowCommandsFor(tsControlDisplay);
}

void ViewingPage::ShowCommandsFor(std::chrono::milliseconds duration) {
    if (!IsCurrent()) return;
    _hideCommands.start(duration);
    SetShowCommands(true);
}

void ViewingPage::SetShowCommands(bool bShow) {
    if (!IsCurrent() || !Set(_bShowCommands, bShow) || _cursor == Cursor::Stays) return;
    Window()->SetCursorVisible(bShow || Utility::IsPopupOpen() || _ucTextForEmail.IsVisible());
}

bool ViewingPage::bFullScreen() const {
    return IsCurrent() && Window()->IsFullScreen();
}

void ViewingPage::SetFullScreen(bool bFullScreen) {
    if (!IsCurrent()) return;
    _bFullScreenApplied = true;
    Window()->SetFullScreen(bFullScreen);
    emit changed();
}

void ViewingPage::RestoreFullScreen() {
    // A choice that the user has made on this visit already is newer than the remembered one.
    if (!_bFullScreenApplied) SetFullScreen(Utility::GetOrSetDefaultSettingValue(_fullScreenKey));
}

void ViewingPage::SetDisablePTZGesture(bool bDisable) {
    if (Set(_bDisablePTZGesture, bDisable)) Utility::SetSettingValue(Settings::DISABLE_PTZ_GESTURE_KEY, bDisable);
}
