#pragma once

#include <QImage>
#include <QQuickItem>

#include "controls/Shell.h"
#include "support/Wait.h"

/// Works the real window as a user would. Controls are found by `objectName` among those on screen, and a path such
/// as "cell1/btMute" narrows the search. Whatever needs a control waits for it, and throws when it does not come.
class Driver {
public:
    /// Shows an empty window that knows `pages`. For the whole app, see `AppDriver`.
    explicit Driver(PageTable pages);
    /// Leaves the page and waits for pending work, as quitting does.
    ~Driver();

    Shell& GetShell() { return _shell; }
    QQuickWindow& Window() { return _shell.Window().QuickWindow(); }
    void Resize(int iWidth, int iHeight);

    /// Goes to a page without the clicks that lead there.
    void Open(PageId id, std::any parameter = {});
    [[nodiscard]] bool WaitForPage(PageId id);
    template <typename T>
    std::shared_ptr<T> CurrentPage() {
        return std::dynamic_pointer_cast<T>(_shell.RootFrame()->CurrentPage());
    }

    /// Every visible control of that name or path, now.
    QList<QQuickItem*> FindAll(const QString& sPath);
    bool IsShown(const QString& sPath) { return !FindAll(sPath).isEmpty(); }
    QQuickItem* Find(const QString& sPath, int iIndex = 0);
    /// The visible control or label that shows exactly `sText`.
    QQuickItem* FindByText(const QString& sText);
    QString Text(const QString& sPath) { return Find(sPath)->property("text").toString(); }
    /// All visible texts, a line each.
    QString ScreenText();
    [[nodiscard]] bool WaitForText(const QString& sPart);

    /// Scrolls the control into view, waits until it is enabled, and gives its centre in the window.
    QPoint Reach(QQuickItem* item);
    void Click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    void Click(const QString& sPath, Qt::MouseButton button = Qt::LeftButton) { Click(Find(sPath), button); }
    void Press(const QString& sPath);
    void MoveTo(QPoint position);
    void Release();
    void Drag(QPoint from, QPoint to);
    void Wheel(QPoint position, int iNotches);
    /// Replaces the text of a text box and leaves the focus in it.
    void Type(const QString& sPath, const QString& sText);
    /// Opens a `Picker` and chooses the option that reads `sOption`.
    void Pick(const QString& sPath, const QString& sOption);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});

    /// Waits for a message, closes it and gives its text.
    QString TakeMessage();
    /// Waits for a question, answers it and gives its text.
    QString Answer(bool bYes);
    /// Waits for a file or folder picker and picks `sPath`, or cancels when that is empty.
    void PickFile(const QString& sPath);

    QImage Grab();
    /// The colour on screen at the centre of a control.
    QColor ColorAt(QQuickItem* item);
    /// Saves `sName`.png to the folder that KESTROVE_SCREENSHOTS names, if any.
    void Screenshot(const QString& sName);

private:
    QList<QQuickItem*> VisibleItems();

    Shell _shell;
    QPoint _pointer;
};
