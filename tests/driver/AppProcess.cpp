/*
 * Starts the program as a child process and gathers its output and errors, merged, in `_sLog`.
 * `WaitForLog` polls that text, and signals go to the process by its id. The destructor kills the
 * program first and then checks all that it wrote.
 */
#include "driver/AppProcess.h"

#include <csignal>

#include <gtest/gtest.h>

#include "support/Paths.h"
#include "support/Wait.h"

AppProcess::AppProcess(const QStringList& arguments, const QHash<QString, QString>& added) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", "kestrove.log.debug=true");
    for (const auto& [sName, sValue] : added.asKeyValueRange()) environment.insert(sName, sValue);
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start(ProgramPath("kestrove"), arguments);
}

AppProcess::~AppProcess() {
    End(SIGKILL);
    EXPECT_FALSE(Log().contains("Sanitizer") || Log().contains(".qml"));
    if (testing::Test::HasFailure()) std::fprintf(stderr, "The program wrote:\n%s\n", qPrintable(Log()));
}

bool AppProcess::WaitForLog(const QString& sPart, int iCount) {
    const auto found = [&] { return Log().count(sPart) >= iCount; };
    // The wait also ends when the program does, so `found` is asked once more to tell the two
    // apart.
    return WaitFor([&] { return found() || _process.state() == QProcess::NotRunning; }) && found();
}

QString AppProcess::Log() {
    return _sLog += _process.readAll();
}

int AppProcess::End(int iSignal) {
    Signal(iSignal);
    return Wait();
}

void AppProcess::Signal(int iSignal) {
    // The id is 0 when no program runs, and `kill` with 0 would signal the test's own process
    // group.
    if (const auto iProcess = _process.processId(); iProcess > 0) ::kill(static_cast<pid_t>(iProcess), iSignal);
}

int AppProcess::Wait() {
    const bool bEnded = WaitFor([&] { return _process.state() == QProcess::NotRunning; });
    return bEnded && _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}
