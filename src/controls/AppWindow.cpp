/*
 * Wraps the main QML window for the pages: title, back button, full screen, cursor and keyboard
 * focus. `Attach` must come first, since the other methods that touch the window use `_window`
 * unchecked. Changes in the window come back as signals, from its state signal and from an event
 * filter.
 */
#include "controls/AppWindow.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "core/AppInfo.h"

void AppWindow::Attach(QQuickWindow& window) {
    _window = &window;
    _container = window.findChild<QQuickItem*>("frameRoot");
    window.installEventFilter(this);
    // Minimising and maximising raise this too, so listeners may get the same value twice running.
    connect(&window, &QWindow::windowStateChanged, this, [this] { emit fullScreenChanged(IsFullScreen()); });
    CustomizeTitleBar();
}

void AppWindow::CustomizeTitleBar(const QString& sPrefix) {
    _window->setTitle(sPrefix.isEmpty() ? Utility::GetAppVer() : sPrefix + ' ' + Utility::GetAppVer());
    HideBackButton();
}

bool AppWindow::IsFullScreen() const {
    return _window->windowStates().testFlag(Qt::WindowFullScreen);
}

void AppWindow::SetFullScreen(bool bFullScreen) {
    if (bFullScreen == IsFullScreen()) return;
    // Only this one flag changes, so a maximised window keeps its maximised flag and returns to
    // it.
    _window->setWindowStates(_window->windowStates().setFlag(Qt::WindowFullScreen, bFullScreen));
}

void AppWindow::SetCursorVisible(bool bVisible) {
    // Override cursors form a stack. Acting only on a change keeps one push to one pop; hiding
    // twice would otherwise need two restores.
    if (std::exchange(_bCursorVisible, bVisible) == bVisible) return;
    if (bVisible) {
        QGuiApplication::restoreOverrideCursor();
    } else {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    }
}

QSize AppWindow::Size() const {
    return _window->size();
}

bool AppWindow::IsEditingText() const {
    const auto* item = _window->activeFocusItem();
    return item && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

void AppWindow::CommitEdits() {
    // Taking the focus away ends the editing, which is when a text box hands over its value.
    if (IsEditingText()) _window->activeFocusItem()->setFocus(false);
}

bool AppWindow::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate: emit pointerMoved(); break;
        default: break;
    }
    // False lets the event go on to the items; the filter only watches.
    return false;
}

void AppWindow::SetBackButtonVisible(bool bVisible) {
    if (std::exchange(_bBackButtonVisible, bVisible) != bVisible) emit backButtonChanged();
}
