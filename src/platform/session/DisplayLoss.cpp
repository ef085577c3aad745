#include "platform/session/DisplayLoss.h"

#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QWindow>

#include <X11/Xlib.h>  // last: its macros would change what follows
#undef Expose          // an X event's name, which is also Qt's

namespace {

// What Qt writes just before it calls exit(1), when its event loop finds the connection broken.
const QLatin1String kBroken("The X11 connection broke");
// The GLib source through which Qt's event loop reads the X server.
constexpr char kDisplaySource[] = "[Qt] XcbEventSource";

std::function<void()> onLoss;
QtMessageHandler previous = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;
// Whether the logging rules (QT_LOGGING_RULES, qtlogging.ini) show the warnings of Qt's default category.
std::atomic_bool bDefaultWarningsShown = true;
XIOErrorHandler previousXlib = nullptr;
Display* display = nullptr;
// Longer than the UI thread ever keeps its event loop waiting, short of waiting for a thread that waits for it.
constexpr auto kUiThreadSilence = std::chrono::seconds(10);
// Whether the work under way is being finished without the display (UI thread only).
bool bFinishing = false;
// Whether any thread has met the break: set before that thread waits in it, so that from then on the UI thread no
// longer starts to wait for it.
std::atomic_bool bBroken = false;

[[noreturn]] void EndAtOnce() {
    std::fputs("The display has gone where the work under way cannot be finished: Kestrove ends at once.\n", stderr);
    std::fflush(nullptr);
    _exit(EXIT_FAILURE);
}

bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool IsDisplaySource(GSource* source) {
    const char* sName = source ? g_source_get_name(source) : nullptr;
    return sName && std::strcmp(sName, kDisplaySource) == 0;
}

bool IsDefaultCategory(const char* sName) {
    return sName && std::strcmp(sName, "default") == 0;
}

/// Rules that turn off warnings would keep the break's warning from this handler, and Qt would exit(). So the default
/// category's warnings always reach it, and it shows them only where the rules would have.
void HearDefaultWarnings(QLoggingCategory* category) {
    if (previousFilter) previousFilter(category);
    if (!IsDefaultCategory(category->categoryName())) return;
    bDefaultWarningsShown = category->isWarningEnabled();
    category->setEnabled(QtWarningMsg, true);
}

/// Whether a window may be drawn by a thread of its own, through OpenGL or Vulkan. That thread may be waiting for good
/// in a call of Xlib that met the break, and would never answer.
bool MayBeDrawnElsewhere(const QWindow& window) {
    return window.surfaceType() != QSurface::RasterSurface;
}

/// Once the break is met, keeps from the windows that may be drawn elsewhere the events through which the UI thread
/// would wait for their renderer: to draw a frame, to be shown, hidden or resized, to lose the native window.
class RendererWaits : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!bBroken) return false;
        switch (event->type()) {
            case QEvent::UpdateRequest:
            case QEvent::Expose:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Resize:
            case QEvent::PlatformSurface: break;
            default: return false;
        }
        const auto* window = qobject_cast<QWindow*>(watched);
        return window && MayBeDrawnElsewhere(*window);
    }
};
RendererWaits* rendererWaits = nullptr;

/// Finishes the work under way without the display, on the UI thread: `onLoss` ends the process from the event loop
/// that this runs. Never returns, since whatever called it can no longer go on; where the display's end is met again
/// during the finishing (the event loop reading the display, another call of Xlib), this only runs the loop anew.
[[noreturn]] void FinishWithoutDisplay() {
    if (!std::exchange(bFinishing, true)) {
        bBroken = true;
        // Without their native windows, QWindows no longer ask Xlib to set titles and cursors. A window drawn elsewhere
        // keeps its own, which its renderer may still be using.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!MayBeDrawnElsewhere(*window)) window->destroy();
        }
        onLoss();
    }
    QEventLoop().exec();
    EndAtOnce();
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& sMessage) {
    if (type != QtWarningMsg || !IsDefaultCategory(context.category) || bDefaultWarningsShown) {
        previous(type, context, sMessage);
    }
    if (type != QtWarningMsg || !sMessage.startsWith(kBroken)) return;

    // From here on, returning would let Qt call exit().
    if (!OnUiThread()) EndAtOnce();
    // Each turn of the loop that read the display would come back here.
    if (GSource* const source = g_main_current_source(); IsDisplaySource(source)) g_source_destroy(source);
    FinishWithoutDisplay();
}

/// A thread other than the UI thread that met the break cannot go on either, so it waits here while the UI thread
/// finishes the work under way. Should the UI thread stop answering, as where something waits for this thread, the
/// process ends at once.
[[noreturn]] void WaitWhileTheUiThreadFinishes() {
    QMetaObject::invokeMethod(qApp, [] { FinishWithoutDisplay(); }, Qt::QueuedConnection);
    for (;;) {
        const auto answered = std::make_shared<std::atomic_bool>(false);
        QMetaObject::invokeMethod(qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
        std::this_thread::sleep_for(kUiThreadSilence);
        if (!*answered) EndAtOnce();
    }
}

/// Xlib keeps the display locked to the thread that met the break, for the exit it expects to follow: every other
/// thread's call would wait for that thread for ever, where no handler hears of it (a renderer that the UI thread then
/// waits for, and the process would never end). Unlocked, those calls meet the break themselves.
[[noreturn]] void GoOnWithoutReturning(Display* broken) {
    bBroken = true;
    XUnlockDisplay(broken);
    if (!OnUiThread()) WaitWhileTheUiThreadFinishes();
    FinishWithoutDisplay();
}

/// Called by Xlib, on whichever thread made the call that found the connection broken, with the display locked to
/// that thread. Returning would hand the caller a request that Xlib could not give (Xlib then writes through a null
/// pointer where xcb had the connection last), so the work under way is finished from here, on the UI thread.
int OnXlibBreak(Display* broken) {
    GoOnWithoutReturning(broken);
}

/// Xlib would exit() if this were not set. Reached only where a handler of another's has taken the place of ours and
/// returned.
void GoOnAfterXlibBreak(Display* broken, void*) {
    GoOnWithoutReturning(broken);
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> onDisplayLoss) {
    Q_ASSERT(!onLoss);
    onLoss = std::move(onDisplayLoss);
    bFinishing = false;
    bBroken = false;
    rendererWaits = new RendererWaits;
    qApp->installEventFilter(rendererWaits);
    previous = qInstallMessageHandler(Handle);
    // Installing runs the filter over every category at once, before the one to follow is known: so once more.
    previousFilter = QLoggingCategory::installFilter(HearDefaultWarnings);
    QLoggingCategory::installFilter(HearDefaultWarnings);
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display()) {
        display = x11->display();
        previousXlib = XSetIOErrorHandler(OnXlibBreak);
        XSetIOErrorExitHandler(display, GoOnAfterXlibBreak, nullptr);
    }
}

DisplayLoss::~DisplayLoss() {
    if (display) {
        XSetIOErrorExitHandler(display, nullptr, nullptr);  // Xlib's own again
        XSetIOErrorHandler(previousXlib);
        display = nullptr;
    }
    QLoggingCategory::installFilter(previousFilter);
    qInstallMessageHandler(previous);
    delete std::exchange(rendererWaits, nullptr);
    onLoss = nullptr;
}
