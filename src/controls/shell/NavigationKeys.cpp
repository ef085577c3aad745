#include "controls/shell/NavigationKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "controls/AppWindow.h"
#include "controls/Frame.h"
#include "controls/shell/WindowDialogs.h"
#include "core/Reports.h"

namespace {

/// The sheet that shows over all others under `item`, if any: the last one drawn.
QQuickItem* TopSheet(QQuickItem& item) {
    if (!item.isVisible()) return nullptr;
    // Drawn in the order of their z, and of their place among siblings of the same z.
    const auto children = item.childItems();
    std::vector<std::pair<qreal, qsizetype>> drawn;
    for (qsizetype i = 0; i < children.size(); ++i) drawn.emplace_back(children[i]->z(), i);
    std::ranges::sort(drawn, std::greater{});
    for (const auto& [z, i] : drawn) {
        if (QQuickItem* const sheet = TopSheet(*children[i])) return sheet;
    }
    return item.property("sheet").toBool() ? &item : nullptr;
}

}  // namespace

NavigationKeys::NavigationKeys(Frame& frame, const WindowDialogs& dialogs) : _frame(frame), _dialogs(dialogs) {
    frame.Window().QuickWindow().installEventFilter(this);
}

void NavigationKeys::BackRequested() {
    if (!_dialogs.IsAnyOpen()) _frame.TryGoBack();
}

bool NavigationKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (KeyDown(key)) return true;
        if (key.key() != Qt::Key_Escape || _iKeyOfDialog != 0) return false;
        // Delivered here, so as to learn whether a sheet took it: then it closes that sheet and nothing more.
        key.ignore();
        watched->event(&key);
        _bEscapeTaken = key.isAccepted();
        // A sheet that has just opened may not have the keyboard yet, and one may have lost it to a control under it.
        // One that has it has had the key already, and what is being typed in it stays where it is.
        auto* const window = qobject_cast<QQuickWindow*>(watched);
        QQuickItem* const sheet = window && !_bEscapeTaken ? TopSheet(*window->contentItem()) : nullptr;
        const QQuickItem* const focused = window ? window->activeFocusItem() : nullptr;
        if (sheet && focused != sheet && !sheet->isAncestorOf(focused)) {
            sheet->forceActiveFocus();
            key.ignore();
            QCoreApplication::sendEvent(sheet, &key);
        }
        // A sheet that has no use for the key, such as one that shows progress, still stands between it and what
        // lies under it: full screen is left only where no sheet shows.
        _bEscapeTaken = _bEscapeTaken || sheet != nullptr;
        return true;
    }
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

    if (event.key() == Qt::Key_Escape && !std::exchange(_bEscapeTaken, false)) _frame.Window().SetFullScreen(false);
    if (event.key() == Qt::Key_Back) _frame.TryGoBack();
    return false;
}
