#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <QGuiApplication>

#include "app/Application.h"
#include "app/Graphics.h"
#include "app/Pages.h"
#include "core/AppInfo.h"
#include "platform/session/TerminationSignals.h"

namespace {

/// Everything that had to be finished has been. Work that may be abandoned, such as a thumbnail or a name look-up,
/// can still be running on other threads, so the process ends without destroying anything under it.
[[noreturn]] void End(QByteArray program, bool bRestart) {
    std::fflush(nullptr);
    if (!bRestart) _exit(EXIT_SUCCESS);

    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    execl(program.data(), program.data(), nullptr);
    std::perror("Kestrove cannot restart");
    _exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv) try {
    std::signal(SIGPIPE, SIG_IGN);
    QGuiApplication qt(argc, argv);
    QGuiApplication::setApplicationDisplayName(PCLUtility::sAppName);
    QGuiApplication::setDesktopFileName("kestrove");
    QGuiApplication::setQuitOnLastWindowClosed(false);

    Application application;
    const TerminationSignals termination([&] { application.Quit(); });
    const auto program = QFile::encodeName(QGuiApplication::applicationFilePath());
    QObject::connect(&application, &Application::ended, [&](bool bRestart) { End(program, bRestart); });

    ChooseSceneGraph();
    Shell shell(AllPages());
    application.EnsureFrame(shell, QGuiApplication::arguments().mid(1).join(' '));
    return QGuiApplication::exec();
} catch (const std::exception& ex) {
    std::fprintf(stderr, "Kestrove cannot start: %s\n", ex.what());
    return EXIT_FAILURE;
}
