/*
 * Brings up the QML user interface in one constructor and takes it down again. The one shell is
 * also kept in a file-level pointer, through which QML's singleton and the static relabelling
 * reach it.
 */
#include "controls/Shell.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>

#include "controls/shell/NavigationKeys.h"
#include "core/Strings.h"

namespace {

Shell* g_shell = nullptr;

}  // namespace

Shell::Shell(PageTable pages) : _frame(_engine, _window, std::move(pages)) {
    // Set before any QML is loaded, since the main window's bindings may ask `create` for the
    // singleton.
    g_shell = this;
    connect(&_window, &AppWindow::backButtonChanged, this, &Shell::backButtonChanged);

    qputenv("QT_QUICK_CONTROLS_UNIVERSAL_THEME", "Dark");  // for Qt's own file dialogs
    if (QQuickStyle::name() != "Universal") QQuickStyle::setStyle("Universal");
    _engine.addImportPath("qrc:/qt/qml");

    QQmlComponent component(&_engine, QUrl("qrc:/qt/qml/Kestrove/Controls/MainWindow.qml"));
    _quickWindow.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!_quickWindow) throw Error(ErrorKind::NotFound, component.errorString());
    _quickWindow->setIcon(QIcon(":/assets/kestrove.svg"));
    _window.Attach(*_quickWindow);
    _keys = std::make_unique<NavigationKeys>(_frame, _dialogs);
}

Shell::~Shell() {
    // The frame is closed first, while the window, the engine and the dialogs still exist.
    _frame.Close();
    g_shell = nullptr;
}

// C++ ownership keeps the QML engine from deleting a shell it did not make.
Shell* Shell::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(g_shell, QQmlEngine::CppOwnership);
    return g_shell;
}

void Shell::Relabel() {
    if (!g_shell) return;
    ++g_shell->_iLanguageRevision;
    emit g_shell->languageChanged();
}

QString Shell::resourceString(const QString& sKey) const {
    return XRUtils::GetString(sKey);
}
