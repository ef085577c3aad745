#pragma once

#include <QObject>
#include <QSize>

class QQuickItem;
class QQuickWindow;

/// What a page may do to the main window.
class AppWindow : public QObject {
    Q_OBJECT

public:
    /// Takes on the window once QML has made it.
    void Attach(QQuickWindow& window);

    /// Titles the window with `sPrefix`, if any, and the version, and hides the window's own back button.
    void CustomizeTitleBar(const QString& sPrefix = {});
    /// A back button above the page, for pages without one of their own.
    void ShowBackButton() { SetBackButtonVisible(true); }
    void HideBackButton() { SetBackButtonVisible(false); }
    bool IsBackButtonVisible() const { return _bBackButtonVisible; }

    bool IsFullScreen() const;
    /// Leaving full screen returns to the size before it, maximised or not.
    void SetFullScreen(bool bFullScreen);
    void SetCursorVisible(bool bVisible);
    QSize Size() const;

    /// Whether a text box has the keyboard, so that keys are not commands.
    bool IsEditingText() const;
    /// Makes the text box being edited write its value back.
    void CommitEdits();

    /// Ends the app in order and starts it again, without arguments.
    void RequestRestart() { emit restartRequested(); }

    QQuickWindow& QuickWindow() const { return *_window; }
    QQuickItem* PageContainer() const { return _container; }

signals:
    void fullScreenChanged(bool bFullScreen);
    /// The mouse or a finger moved or pressed anywhere in the window.
    void pointerMoved();
    void backButtonChanged();
    void restartRequested();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SetBackButtonVisible(bool bVisible);

    QQuickWindow* _window = nullptr;
    QQuickItem* _container = nullptr;
    bool _bBackButtonVisible = false;
    bool _bCursorVisible = true;
};
