#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <QGuiApplication>

#include "app/Application.h"
#include "app/Graphics.h"
#include "app/Pages.h"
#include "app/TileUpdateBackgroundTask.h"
#include "core/App.h"
#include "core/AppInfo.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "platform/session/DisplayLoss.h"
#include "platform/session/LaunchChannel.h"
#include "platform/session/TerminationSignals.h"

#include <xcb/xcb.h>

#include <X11/Xlib.h>  // last: its macros would change what follows

namespace {

/// Everything that had to be finished has been. Work that may be abandoned, such as a thumbnail or a name look-up,
/// can still be running on other threads, so the process ends without destroying anything under it.
[[noreturn]] void End(QByteArray program, bool bRestart) {
    std::fflush(nullptr);
    if (!bRestart) _exit(EXIT_SUCCESS);

    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    // The window comes back as a window of its own: another one on this profile may be hearing the launches by now,
    // and would take a plain launch for a request to bring it forward.
    execl(program.data(), program.data(), kNewWindowOption, nullptr);
    std::perror("Kestrove cannot restart");
    _exit(EXIT_FAILURE);
}

/// Until the app watches the display itself (DisplayLoss), only Qt hears of its end: Xlib exits with status 1 where
/// one of its calls finds the connection broken, also within the opening of the display, before Qt has set a handler
/// of its own; Qt aborts where its platform plugin finds it broken as it is set up, and crashes where its own code
/// reads a reply that never came. Nothing is under way yet, so the run ends there as it does on the display's end
/// later. A display that could not be reached at all is a failure still, told in one line that names it.
class StartingDisplay {
public:
    StartingDisplay() : _connection(xcb_connect(nullptr, nullptr)) {
        iConnection = xcb_connection_has_error(_connection) == 0 ? xcb_get_file_descriptor(_connection) : -1;
        previous = qInstallMessageHandler(Hear);
        previousXlib = XSetIOErrorHandler(OnXlibBroken);
        struct sigaction crash{};
        crash.sa_sigaction = OnCrash;
        crash.sa_flags = SA_SIGINFO;
        sigemptyset(&crash.sa_mask);
        sigaction(SIGSEGV, &crash, &previousCrashAction);
    }
    ~StartingDisplay() {
        sigaction(SIGSEGV, &previousCrashAction, nullptr);
        // Qt sets its own once the display is open, and keeps it.
        if (const auto current = XSetIOErrorHandler(previousXlib); current != OnXlibBroken) XSetIOErrorHandler(current);
        qInstallMessageHandler(previous);
        // The display was reached after all, perhaps by another platform: what was held back is told as it came.
        for (const auto& [type, sCategory, sMessage] : std::exchange(held, {})) {
            const QMessageLogContext context(nullptr, 0, nullptr, sCategory.constData());
            previous(type, context, sMessage);
        }
        iConnection = -1;
        xcb_disconnect(_connection);
    }
    StartingDisplay(const StartingDisplay&) = delete;
    StartingDisplay& operator=(const StartingDisplay&) = delete;

private:
    /// Whether the display that was there at the launch has gone: a connection of this object's own, which reads
    /// nothing of what the server sends it (such as a change of the keyboard's map), is closed within the second.
    /// The server's end reaches its connections one after another, and Qt's may hear of it first. Safe in a signal's
    /// handler.
    static bool Gone() {
        if (iConnection < 0) return false;
        for (int iWaits = 0;; ++iWaits) {
            char sSent[256];
            const auto iRead = recv(iConnection, sSent, sizeof sSent, MSG_DONTWAIT);
            if (iRead == 0) return true;
            if (iRead > 0) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
            pollfd connection{.fd = iConnection, .events = POLLIN, .revents = 0};
            if (iWaits == 10 || poll(&connection, 1, 100) < 0) return false;
        }
    }

    [[noreturn]] static void End() {
        constexpr char sGone[] = "The display has gone as Kestrove was starting.\n";
        [[maybe_unused]] const auto iWritten = write(STDERR_FILENO, sGone, sizeof sGone - 1);
        _exit(EXIT_SUCCESS);
    }

    static void Hear(QtMsgType type, const QMessageLogContext& context, const QString& sMessage) {
        static const QString kUnreachable = "could not connect to display ";
        const QByteArrayView category(context.category ? context.category : "");
        if (type == QtWarningMsg && category == "qt.qpa.xcb" && sMessage.startsWith(kUnreachable)) {
            sUnreachable = sMessage.mid(kUnreachable.size()).trimmed();
        }
        // Qt's warnings of the platform that could not be set up say no more than the one line below.
        if (!sUnreachable.isNull() && type != QtFatalMsg && category.startsWith("qt.qpa.")) {
            held.push_back({type, QByteArray(category.data(), category.size()), sMessage});
            return;
        }
        // The plugin fails too where it cannot be loaded, and then the display is still there.
        const bool bFailed = type == QtFatalMsg && sMessage.contains("no Qt platform plugin could be initialized");
        const bool bGone = bFailed && Gone();
        if (bFailed && !bGone && !sUnreachable.isNull()) {
            if (sUnreachable.isEmpty())
                std::fprintf(stderr, "Kestrove cannot open a display: the DISPLAY variable is empty or not set\n");
            else
                std::fprintf(stderr, "Kestrove cannot open the display %s\n", qPrintable(sUnreachable));
            std::fflush(nullptr);
            _exit(EXIT_FAILURE);
        }
        if (!bGone) previous(type, context, sMessage);
        if (bGone || (type == QtWarningMsg && sMessage.startsWith("The X11 connection broke"))) {
            std::fflush(nullptr);
            End();
        }
    }

    /// Xlib's own would write that the connection broke and exit with status 1.
    static int OnXlibBroken(Display* display) {
        if (Gone()) {
            std::fflush(nullptr);
            End();
        }
        return previousXlib(display);
    }

    static void OnCrash(int, siginfo_t* info, void*) {
        const bool bMet = info->si_code > 0;  // not sent by another
        if (bMet && reinterpret_cast<std::uintptr_t>(info->si_addr) < 4096 && Gone()) End();
        sigaction(SIGSEGV, &previousCrashAction, nullptr);  // the same access, made again, crashes as before
        if (!bMet) raise(SIGSEGV);                          // a sent signal is not sent again: handed on once returned
    }

    struct Message {
        QtMsgType type;
        QByteArray sCategory;
        QString sMessage;
    };

    static inline QtMessageHandler previous = nullptr;
    static inline XIOErrorHandler previousXlib = nullptr;
    static inline QString sUnreachable;  ///< The display that Qt could not connect to, as it named it.
    static inline std::vector<Message> held;
    static inline struct sigaction previousCrashAction{};
    static inline int iConnection = -1;
    xcb_connection_t* const _connection;
};

Task<> RunTaskAndEndAsync(QString sTaskName) {
    co_await TileUpdateBackgroundTask::Run(sTaskName);
    co_await PendingWork::AllDoneAsync();
    // Reports hold no end up, so those of this run are given a moment to leave.
    if (!Utility::GetServerURL().isEmpty()) co_await Delay(5s);
    End({}, false);
}

/// Needs no display, and leaves alone the instance count and the flags that describe the runs with a window.
int RunWithoutWindow(int argc, char** argv) {
    const QCoreApplication qt(argc, argv);
    PCLUtility::StartLogging();
    App::InitializeXRUtils();
    Detach(RunTaskAndEndAsync(QCoreApplication::arguments().value(2)));
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) try {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && argv[1] == TileUpdateBackgroundTask::kOption) return RunWithoutWindow(argc, argv);

    // Only with GLib's loop can the end of the display be taken out of the loop and the work under way be finished
    // (DisplayLoss), so the choice of Qt's own loop is not followed.
    qunsetenv("QT_NO_GLIB");
    std::optional<StartingDisplay> starting(std::in_place);
    QGuiApplication qt(argc, argv);
    starting.reset();
    QGuiApplication::setApplicationDisplayName(PCLUtility::sAppName);
    QGuiApplication::setDesktopFileName("kestrove");
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Before anything is read or shown: while the app runs on this profile, a launch only brings its window forward,
    // unless it asks for a window of its own.
    QStringList arguments = QGuiApplication::arguments().mid(1);
    const bool bNewWindow = arguments.removeAll(kNewWindowOption) > 0;
    auto launches =
        LaunchChannel::Claim(LaunchChannel::ProfileFolder(), 3s,
                             bNewWindow ? LaunchChannel::Launch::NewWindow : LaunchChannel::Launch::BringForward);
    if (!launches) return EXIT_SUCCESS;

    Application application;
    const TerminationSignals termination([&] { application.Quit(); });
    const DisplayLoss displayLoss([&] {
        PCLUtility::AddLog("The display has gone.");
        application.Quit();
    });
    const auto program = QFile::encodeName(QGuiApplication::applicationFilePath());
    QObject::connect(&application, &Application::ended, [&](bool bRestart) { End(program, bRestart); });

    ChooseSceneGraph();
    Shell shell(AllPages());
    application.EnsureFrame(shell, arguments.join(' '), std::move(launches));
    return QGuiApplication::exec();
} catch (const std::exception& ex) {
    std::fprintf(stderr, "Kestrove cannot start: %s\n", ex.what());
    return EXIT_FAILURE;
}
