/*
 * Works a Qt Quick window from inside its own process. The finders walk the tree of visible items,
 * `Reach` turns an item into a point of the window, and the input methods send mouse, wheel and
 * key events there. `_pointer` keeps the last position, so that `Release` lets go where `MoveTo`
 * or `Drag` left off. Waits made through `Require` throw when they time out, while the
 * `WaitFor...` methods leave the result to the caller.
 */
#include "driver/Driver.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QFontDatabase>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>

#include "controls/VisualTree.h"

#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr QPoint kPointerAway{-10000, -10000};

void Require(const std::function<bool()>& condition, const QString& sWhat) {
    if (!WaitFor(condition)) throw std::runtime_error("Waited in vain for " + sWhat.toStdString());
}

QList<QQuickItem*> VisibleBelow(const QQuickItem& parent) {
    auto items = Utility::FindElementsByTypeExhaustive<QQuickItem>(parent);
    // `isVisible` is false below a hidden parent too, but true for an item that is merely scrolled
    // out of view, which `ScrollIntoView` then handles.
    items.removeIf([](const QQuickItem* item) { return !item->isVisible(); });
    return items;
}

QPointF CentreIn(const QQuickItem* item, const QQuickItem* other) {
    return item->mapToItem(other, item->boundingRect().center());
}

void ScrollIntoView(const QQuickItem* item) {
    for (auto* view = item->parentItem(); view; view = view->parentItem()) {
        const double dY = CentreIn(item, view).y();
        if (!view->inherits("QQuickFlickable") || (dY > 0 && dY < view->height())) continue;
        const auto read = [&](const char* name) { return view->property(name).toDouble(); };
        // A list's content may begin at an `originY` other than 0. The `max` keeps the upper bound
        // from falling below the lower one, which `std::clamp` requires, when the content is
        // shorter than the view.
        const double dLast = read("originY") + std::max(0.0, read("contentHeight") - view->height());
        // Brings the centre to the middle of the view. With a height of 400, content of 1000,
        // `contentY` 0 and the item at 700, this gives 0 + 700 - 200 = 500, within 0 to 600. Outer
        // views are measured afterwards, since this moves the item in them as well.
        view->setProperty("contentY", std::clamp(read("contentY") + dY - view->height() / 2, read("originY"), dLast));
    }
}

/// A `TextBox` or `Picker` is a label above the control proper.
QQuickItem* InputOf(QQuickItem* field) {
    for (auto* item : VisibleBelow(*field)) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit") || item->inherits("QQuickComboBox")) {
            return item;
        }
    }
    return field;
}

// Passes the pages through unchanged so that it can run in the constructor's initializer, before
// `_shell` creates a window: the graphics API has to be chosen before the first one is set up.
PageTable AfterPreparing(PageTable pages) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#if __has_feature(address_sanitizer)
    // Fontconfig leaks a little while it reads its set-up, and matching that to a suppression takes a second.
    const __lsan::ScopedDisabler notOurs;
    QFontDatabase::families();
#endif
    return pages;
}

}  // namespace

Driver::Driver(PageTable pages) : _shell(AfterPreparing(std::move(pages))) {
    // QTest moves a pointer of its own and leaves the system's where it was, over the corner of a new window. Once a
    // test of this process has used the mouse, that window would take hover from it: a bar under it stays.
    QCursor::setPos(kPointerAway);
    Window().show();
    Window().requestActivate();
    Require([&] { return Window().isExposed() && Window().isActive(); }, "the window");
}

Driver::~Driver() {
    // An exception from `Require` is still unwinding here and not yet recorded as a failure, hence
    // the second condition. The screen is written out before the page closes and takes its texts
    // along.
    if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0) {
        std::fprintf(stderr, "On screen:\n%s\n", qPrintable(ScreenText()));
        Screenshot(QString("failed-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    _shell.RootFrame()->Close();
    const auto done = PendingWork::AllDoneAsync();
    // This may run while an exception unwinds, where another one would end the process, so a hang
    // is recorded and not thrown.
    EXPECT_TRUE(WaitFor([&] { return done.isReady(); })) << "Quitting would hang.";
}

void Driver::Resize(int iWidth, int iHeight) {
    Window().resize(iWidth, iHeight);
    Require([&] { return Window().contentItem()->size() == QSizeF(iWidth, iHeight); }, "the new size");
}

void Driver::Open(PageId id, std::any parameter) {
    _shell.RootFrame()->Navigate(id, std::move(parameter));
    Require([&] { return !_shell.RootFrame()->IsNavigating(); }, ToString(id));
}

bool Driver::WaitForPage(PageId id) {
    return WaitFor([&] { return !_shell.RootFrame()->IsNavigating() && _shell.RootFrame()->CurrentId() == id; });
}

QList<QQuickItem*> Driver::VisibleItems() {
    return VisibleBelow(*Window().contentItem());
}

QList<QQuickItem*> Driver::FindAll(const QString& sPath) {
    QList<QQuickItem*> matches{Window().contentItem()};
    for (const auto& sName : sPath.split('/')) {
        // Each name of the path replaces the matches with items found below them: "cell1/btMute"
        // first collects every `cell1`, then each `btMute` under those. Parents that lie within
        // each other would give an item twice, hence the check for duplicates.
        for (const auto* parent : std::exchange(matches, {})) {
            for (auto* item : VisibleBelow(*parent)) {
                if (item->objectName() == sName && !matches.contains(item)) matches << item;
            }
        }
    }
    return matches;
}

QQuickItem* Driver::Find(const QString& sPath, int iIndex) {
    QQuickItem* found = nullptr;
    // `value` gives null for an index past the end, so the wait goes on until enough matches
    // exist. Waiting for the navigation first avoids picking a control of the page being left.
    Require([&] { return !_shell.RootFrame()->IsNavigating() && (found = FindAll(sPath).value(iIndex)); }, sPath);
    return found;
}

QQuickItem* Driver::FindByText(const QString& sText) {
    QQuickItem* found = nullptr;
    const auto search = [&] {
        for (auto* item : VisibleItems()) {
            if (item->property("text") == sText) found = item;  // the last one lies on top
        }
        return found != nullptr;
    };
    Require([&] { return !_shell.RootFrame()->IsNavigating() && search(); }, '"' + sText + '"');
    return found;
}

QString Driver::ScreenText() {
    QStringList lines;
    for (const auto* item : VisibleItems()) {
        const bool bText = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
        const bool bIcon = item->property("font").value<QFont>().family() == "Material Icons";
        if (bText && !bIcon) lines << item->property("text").toString();
        // The displayed text is what a user sees, with a password masked.
        if (item->inherits("QQuickTextInput")) lines << item->property("displayText").toString();
    }
    lines.removeAll("");
    return lines.join('\n');
}

bool Driver::WaitForText(const QString& sPart) {
    return WaitFor([&] { return ScreenText().contains(sPart); });
}

QPoint Driver::Reach(QQuickItem* item) {
    const QPointer control(item);
    const auto sName = item->objectName();
    // The control may be deleted during the wait. `QPointer` turns null then, which ends the wait
    // at once and leads to the clearer error below; the name is copied beforehand for the same
    // reason.
    Require([&] { return !control || control->isEnabled(); }, sName + " to be enabled");
    Grab();  // layouts settle when a frame is drawn
    if (!control) throw std::runtime_error(sName.toStdString() + " has gone.");
    ScrollIntoView(item);
    return CentreIn(item, nullptr).toPoint();
}

void Driver::Click(QQuickItem* item, Qt::MouseButton button) {
    MoveTo(Reach(item));
    QTest::mouseClick(&Window(), button, {}, _pointer);
}

void Driver::Press(const QString& sPath) {
    MoveTo(Reach(Find(sPath)));
    QTest::mousePress(&Window(), Qt::LeftButton, {}, _pointer);
}

void Driver::MoveTo(QPoint position) {
    _pointer = position;
    QTest::mouseMove(&Window(), position);
}

void Driver::Release() {
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, _pointer);
}

void Driver::Drag(QPoint from, QPoint to) {
    constexpr int kSteps = 12;
    MoveTo(from);
    QTest::mousePress(&Window(), Qt::LeftButton, {}, from);
    // Multiplying before dividing keeps rounding from adding up and makes the last step land
    // exactly on `to`. From (0, 0) to (120, 60) the pointer passes (10, 5), (20, 10) and so on.
    for (int i = 1; i <= kSteps; ++i) MoveTo(from + (to - from) * i / kSteps);
    Release();
}

void Driver::Wheel(QPoint position, int iNotches) {
    MoveTo(position);
    QWheelEvent event(position, Window().mapToGlobal(position), {}, {0, 120 * iNotches}, {}, {}, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&Window(), &event);
}

void Driver::Type(const QString& sPath, const QString& sText) {
    Click(InputOf(Find(sPath)));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    for (const QChar character : sText) {
        // The last argument is the text that gets inserted, so letters beyond Latin-1 work too.
        // The key code is that of the capital: 'a' gives 0x41, which is `Qt::Key_A`.
        QKeyEvent press(QEvent::KeyPress, character.toUpper().unicode(), {}, character);
        QCoreApplication::sendEvent(&Window(), &press);
    }
}

void Driver::Pick(const QString& sPath, const QString& sOption) {
    auto* combo = InputOf(Find(sPath));
    int iOption = -1;
    const auto offered = [&] {
        QMetaObject::invokeMethod(combo, "find", Q_RETURN_ARG(int, iOption), Q_ARG(QString, sOption));
        return iOption >= 0;
    };
    Require(offered, sOption + " in " + sPath);
    Click(combo);
    // Home makes the steps independent of the present choice: the option at index 2 takes Home,
    // Down, Down and Return.
    Key(Qt::Key_Home);
    for (int i = 0; i < iOption; ++i) Key(Qt::Key_Down);
    Key(Qt::Key_Return);
}

void Driver::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&Window(), key, modifiers);
}

QString Driver::TakeMessage() {
    // The text has to be read before Escape closes the dialog that holds it.
    const auto sText = Text("messageDialog/tbDialogMessage");
    Key(Qt::Key_Escape);
    return sText;
}

QString Driver::Answer(bool bYes) {
    const auto sText = Text("questionDialog/tbDialogMessage");
    Click(bYes ? "questionDialog/btDialog0" : "questionDialog/btDialog1");
    return sText;
}

void Driver::PickFile(const QString& sPath) {
    auto* picker = _shell.Dialogs()->Picker();
    Require([&] { return picker->IsOpen(); }, "a picker");
    picker->finish(sPath);
}

QImage Driver::Grab() {
    return Window().grabWindow();
}

QColor Driver::ColorAt(QQuickItem* item) {
    const auto screen = Grab();
    // Nothing is scrolled here, so the control's centre must already be in view; `Reach` sees to
    // that.
    return screen.pixelColor(CentreIn(item, nullptr).toPoint());
}

void Driver::Screenshot(const QString& sName) {
    const auto sFolder = qEnvironmentVariable("KESTROVE_SCREENSHOTS");
    if (!sFolder.isEmpty() && QDir().mkpath(sFolder)) Grab().save(sFolder + '/' + sName + ".png");
}
