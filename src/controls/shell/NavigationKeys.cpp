#include "controls/shell/NavigationKeys.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include "controls/AppWindow.h"
#include "controls/Frame.h"
#include "controls/shell/WindowDialogs.h"
#include "core/Reports.h"

NavigationKeys::NavigationKeys(Frame& frame, const WindowDialogs& dialogs) : _frame(frame), _dialogs(dialogs) {
    frame.Window().QuickWindow().installEventFilter(this);
}

void NavigationKeys::BackRequested() {
    if (!_dialogs.IsAnyOpen()) _frame.TryGoBack();
}

bool NavigationKeys::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) return KeyDown(static_cast<const QKeyEvent&>(*event));
    if (event->type() == QEvent::KeyRelease) return KeyUp(static_cast<const QKeyEvent&>(*event));

    if (event->type() == QEvent::MouseButtonPress && !_dialogs.IsAnyOpen()) {
        const auto button = static_cast<const QMouseEvent&>(*event).button();
        if (button == Qt::BackButton) _frame.TryGoBack();
        if (button == Qt::ForwardButton) _frame.TryGoForward();
    }
    return false;
}

bool NavigationKeys::KeyDown(const QKeyEvent& event) {
    _iKeyOfDialog = _dialogs.IsAnyOpen() ? event.key() : 0;
    if (_iKeyOfDialog != 0 || !event.modifiers().testFlag(Qt::AltModifier)) return false;
    return (event.key() == Qt::Key_Left && _frame.TryGoBack()) ||
           (event.key() == Qt::Key_Right && _frame.TryGoForward());
}

bool NavigationKeys::KeyUp(const QKeyEvent& event) {
    if (event.isAutoRepeat() || event.key() == _iKeyOfDialog || _dialogs.IsAnyOpen()) return false;

    bool bHandled = false;
    if (const auto page = _frame.CurrentPage())
        Guarded("Exception from Display_KeyUp():", [&] { bHandled = page->OnKeyUp(event); });
    if (bHandled) return true;

    if (event.key() == Qt::Key_Escape) _frame.Window().SetFullScreen(false);
    if (event.key() == Qt::Key_Back) _frame.TryGoBack();
    return false;
}
