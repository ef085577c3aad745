#pragma once

#include <QObject>

class Frame;
class QKeyEvent;
class WindowDialogs;

/// Back, forward and Escape, the same on every page: the Back key, Alt with an arrow, the mouse's side buttons and
/// the game pad. While a dialog is open they rest. Escape leaves full screen unless a control, such as a sheet
/// over the page, takes it.
class NavigationKeys : public QObject {
public:
    NavigationKeys(Frame& frame, const WindowDialogs& dialogs);

    /// A request to go back from outside the window, such as the game pad's.
    void BackRequested();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool KeyDown(const QKeyEvent& event);
    bool KeyUp(const QKeyEvent& event);

    Frame& _frame;
    const WindowDialogs& _dialogs;
    int _iKeyOfDialog = 0;  // the key that closes a dialog is released after the dialog has gone
    bool _bEscapeTaken = false;
};
