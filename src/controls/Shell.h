#pragma once

#include <QQmlEngine>

#include "controls/AppWindow.h"
#include "controls/Frame.h"
#include "controls/shell/WindowDialogs.h"

class NavigationKeys;
class QQuickWindow;

/// The user interface as a whole: the QML engine, the main window, its frame and its dialogs. QML knows it as the
/// singleton `Shell`.
class Shell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Frame* frame READ RootFrame CONSTANT)
    Q_PROPERTY(WindowDialogs* dialogs READ Dialogs CONSTANT)
    Q_PROPERTY(bool bBackButtonVisible READ IsBackButtonVisible NOTIFY backButtonChanged)
    Q_PROPERTY(int iLanguageRevision MEMBER _iLanguageRevision NOTIFY languageChanged)

public:
    /// Makes the window, hidden and without a page.
    explicit Shell(PageTable pages);
    ~Shell() override;

    /// For QML: the shell that owns `engine`.
    static Shell* create(QQmlEngine* engine, QJSEngine*);

    Frame* RootFrame() { return &_frame; }
    AppWindow& Window() { return _window; }
    WindowDialogs* Dialogs() { return &_dialogs; }
    NavigationKeys& Keys() { return *_keys; }

    /// Makes every label on screen fetch its text again, after the resource strings have been reloaded.
    static void Relabel();
    Q_INVOKABLE bool isEditingText() const { return _window.IsEditingText(); }
    Q_INVOKABLE QString resourceString(const QString& sKey) const;

signals:
    void backButtonChanged();
    void languageChanged();

private:
    bool IsBackButtonVisible() const { return _window.IsBackButtonVisible(); }

    int _iLanguageRevision = 0;
    WindowDialogs _dialogs;
    AppWindow _window;
    QQmlEngine _engine;
    Frame _frame;
    std::unique_ptr<QQuickWindow> _quickWindow;
    std::unique_ptr<NavigationKeys> _keys;
};
