#include "platform/session/DisplayLoss.h"

#include <glib.h>
#include <link.h>
#include <pthread.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include "platform/logins/LogInRefusals.h"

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
// Past this, a thread that met the break takes it that the UI thread waits for it.
constexpr auto kUiThreadAwaits = std::chrono::seconds(2);
// The UI thread, to be interrupted where it waits for a thread that met the break.
pthread_t uiThread{};
pid_t iUiThreadId = 0;
// Delivered to the UI thread only, by a thread that met the break and that the UI thread waits for.
const int iFinishSignal = SIGRTMIN + 3;
struct sigaction previousFinishAction{};
std::atomic_bool bUiThreadInterrupted = false;
// Qt's connection to the display, which tells whether a crash came of its end.
xcb_connection_t* connection = nullptr;
struct sigaction previousCrashAction{};
// Where the program's own code lies, found as the display is first watched: a crash in it is a fault of ours, whatever
// became of the display.
struct CodeRange {
    std::uintptr_t iStart = 0;
    std::uintptr_t iEnd = 0;
};
std::array<CodeRange, 8> programCode{};
std::size_t iProgramCodeRanges = 0;
// Whether the work under way is being finished without the display (UI thread only).
bool bFinishing = false;
// Whether any thread has met the break: set before that thread waits in it, so that from then on the UI thread no
// longer starts to wait for it.
std::atomic_bool bBroken = false;

[[noreturn]] void EndAtOnce() {
    std::fputs("The display has gone where the work under way cannot be finished: Kestrove ends at once.\n", stderr);
    // The count of refused log-ins is written on a thread of its own, which needs nothing of the UI thread: its file
    // is left whole and takes the latest verdicts, within as long as quitting gives it.
    LogInRefusals::End();
    std::fflush(nullptr);
    _exit(EXIT_FAILURE);
}

bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

/// Also where Qt's thread data cannot be looked up, as in a signal's handler.
bool OnTheUiThreadAsMade() {
    return iUiThreadId != 0 && pthread_equal(pthread_self(), uiThread);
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
    // Run from within the delivery of posted events (where the display's end is met again by one of them), Qt's loop
    // takes it that it may sleep until something new is posted, and the events posted before, which the finishing
    // needs, would wait for good: so they are delivered here, at the latest on each turn of the timer.
    QTimer turns;
    turns.start(20);
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

/// Each turn of the loop that read the display would come back to where the break was met.
void StopReadingTheDisplay() {
    if (GSource* const source = g_main_current_source(); IsDisplaySource(source)) g_source_destroy(source);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& sMessage) {
    if (type != QtWarningMsg || !IsDefaultCategory(context.category) || bDefaultWarningsShown) {
        previous(type, context, sMessage);
    }
    if (type != QtWarningMsg || !sMessage.startsWith(kBroken)) return;

    // From here on, returning would let Qt call exit().
    if (!OnUiThread()) EndAtOnce();
    StopReadingTheDisplay();
    FinishWithoutDisplay();
}

/// Runs on the UI thread, where it waited for a thread that met the break (as for a renderer to take its next frame)
/// and that can never answer: the wait is left for good, and the work under way is finished from here.
void FinishInsteadOfWaiting(int) {
    StopReadingTheDisplay();
    FinishWithoutDisplay();
}

/// Whether the UI thread runs its event loop within that time.
bool UiThreadAnswers(std::chrono::milliseconds within) {
    const auto answered = std::make_shared<std::atomic_bool>(false);
    QMetaObject::invokeMethod(qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
    const auto until = std::chrono::steady_clock::now() + within;
    while (!*answered && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return *answered;
}

/// Whether the UI thread sleeps, in a wait rather than at work: what it waits for, while its event loop does not turn,
/// is most likely a thread that met the break.
bool UiThreadWaits() {
    std::ifstream stat("/proc/self/task/" + std::to_string(iUiThreadId) + "/stat");
    std::string sLine;
    std::getline(stat, sLine);
    const auto iEnd = sLine.rfind(')');  // the thread's name, which may hold anything, comes before its state
    return iEnd != std::string::npos && iEnd + 2 < sLine.size() && (sLine[iEnd + 2] == 'S' || sLine[iEnd + 2] == 'D');
}

/// A thread other than the UI thread that met the break waits here, for good, while the UI thread finishes the work
/// under way. It never returns: the caller would go on to read a reply that cannot come (Mesa's GLX reads one without
/// looking whether it came, and Xlib aborts). Where the UI thread does not answer and waits, it most likely waits for
/// this thread, as for a renderer to take the next frame: it is then interrupted in that wait, to finish from there.
/// Should the UI thread still not answer, the process ends at once.
[[noreturn]] void WaitWhileTheUiThreadFinishes() {
    QMetaObject::invokeMethod(qApp, [] { FinishWithoutDisplay(); }, Qt::QueuedConnection);
    for (;;) {
        while (UiThreadAnswers(kUiThreadAwaits)) std::this_thread::sleep_for(kUiThreadAwaits);
        if (UiThreadWaits() && !bUiThreadInterrupted.exchange(true)) pthread_kill(uiThread, iFinishSignal);
        if (!UiThreadAnswers(kUiThreadSilence)) EndAtOnce();
    }
}

/// Xlib keeps the display locked to the thread that met the break, for the exit it expects to follow: every other
/// thread's call would wait for that thread for ever, where no handler hears of it (a renderer that the UI thread then
/// waits for, and the process would never end). Unlocked, those calls meet the break themselves.
[[noreturn]] void GoOnWithoutTheDisplay(Display* broken) {
    bBroken = true;
    XUnlockDisplay(broken);
    if (!OnUiThread()) WaitWhileTheUiThreadFinishes();
    FinishWithoutDisplay();
}

/// Called by Xlib, on whichever thread made the call that found the connection broken, with the display locked to
/// that thread. Returning would hand the caller a request that Xlib could not give (Xlib then writes through a null
/// pointer where xcb had the connection last) or a reply that never came, so no call returns from here: the work
/// under way is finished from here on the UI thread, and every other thread waits here for the end.
int OnXlibBreak(Display* broken) {
    GoOnWithoutTheDisplay(broken);
}

void FindTheProgramsCode() {
    iProgramCodeRanges = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            for (int iSegment = 0; iSegment < info->dlpi_phnum && iProgramCodeRanges < programCode.size(); ++iSegment) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[iSegment];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
                const std::uintptr_t iStart = info->dlpi_addr + segment.p_vaddr;
                programCode[iProgramCodeRanges++] = {iStart, iStart + segment.p_memsz};
            }
            return 1;  // the program itself comes first, before the libraries
        },
        nullptr);
}

/// Whether the faulting instruction lies in a library, not in the program's own code nor nowhere (a call through null).
bool FaultedInALibrary(const void* context) {
#if defined(__x86_64__)
    const auto iInstruction =
        static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    const auto iInstruction = static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
    const std::uintptr_t iInstruction = 0;  // unknown here: every crash stays a crash
#endif
    if (iInstruction < 4096) return false;
    for (std::size_t iRange = 0; iRange < iProgramCodeRanges; ++iRange) {
        if (iInstruction >= programCode[iRange].iStart && iInstruction < programCode[iRange].iEnd) return false;
    }
    return true;
}

/// Libraries that ask the display through xcb, with no handler to call where it has gone (OpenGL's client library as
/// it makes a context, Qt's own code), take the missing reply for one that came and read through null. Such a crash in
/// a library, once the connection is broken, is where that thread met the break; any other, and every crash of the
/// program's own code, is left to whoever handled it before.
void OnCrash(int, siginfo_t* info, void* context) {
    const auto iAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const bool bMet = info->si_code > 0;  // not sent by another
    if (bMet && connection && iAddress < 4096 && xcb_connection_has_error(connection) != 0 &&
        FaultedInALibrary(context)) {
        bBroken = true;
        if (!OnTheUiThreadAsMade()) WaitWhileTheUiThreadFinishes();
        // Should the finishing stop in what the crash left behind, the process ends all the same.
        alarm(static_cast<unsigned>(kUiThreadSilence.count()));
        StopReadingTheDisplay();
        FinishWithoutDisplay();
    }
    sigaction(SIGSEGV, &previousCrashAction, nullptr);  // the same access, made again, crashes as before
    if (!bMet) raise(SIGSEGV);                          // a sent signal is not sent again: handed on once returned
}

/// Xlib would exit() if this were not set. Reached only where a handler of another's has taken the place of ours and
/// returned.
void GoOnAfterXlibBreak(Display* broken, void*) {
    GoOnWithoutTheDisplay(broken);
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
        // Nothing is asked of the display here: it may have gone already, and a request would meet Qt's handler, which
        // exits.
        display = x11->display();
        connection = x11->connection();
        previousXlib = XSetIOErrorHandler(OnXlibBreak);
        XSetIOErrorExitHandler(display, GoOnAfterXlibBreak, nullptr);
    }
    uiThread = pthread_self();
    iUiThreadId = gettid();
    bUiThreadInterrupted = false;
    struct sigaction finish{};
    finish.sa_handler = FinishInsteadOfWaiting;
    sigemptyset(&finish.sa_mask);
    sigaction(iFinishSignal, &finish, &previousFinishAction);
    FindTheProgramsCode();
    struct sigaction crash{};
    crash.sa_sigaction = OnCrash;
    crash.sa_flags = SA_SIGINFO;
    sigemptyset(&crash.sa_mask);
    sigaction(SIGSEGV, &crash, &previousCrashAction);
}

DisplayLoss::~DisplayLoss() {
    if (display) {
        XSetIOErrorExitHandler(display, nullptr, nullptr);  // Xlib's own again
        XSetIOErrorHandler(previousXlib);
        display = nullptr;
        connection = nullptr;
    }
    sigaction(SIGSEGV, &previousCrashAction, nullptr);
    sigaction(iFinishSignal, &previousFinishAction, nullptr);
    iUiThreadId = 0;
    QLoggingCategory::installFilter(previousFilter);
    qInstallMessageHandler(previous);
    delete std::exchange(rendererWaits, nullptr);
    onLoss = nullptr;
}
