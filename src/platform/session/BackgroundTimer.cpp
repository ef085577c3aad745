/*
 * Schedules the program through two files in the user's unit folder: a oneshot service holding the
 * command, and a timer that starts it. Registering writes both and then enables the timer;
 * unregistering stops both units before deleting their files. The public methods hand everything
 * that runs systemctl or changes files to a worker, because Systemctl blocks, and its exception is
 * how a refusal surfaces. Callers can ask RequestAccessAsync first whether the manager searches
 * this folder at all.
 */
#include "platform/session/BackgroundTimer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "platform/Async.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

QString UnitFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/systemd/user";
}

QString UnitPath(const QString& sFileName) {
    return FileSystem::Child(UnitFolder(), sFileName);
}

/// Blocks, and gives what the program printed.
QString Systemctl(const QStringList& arguments) {
    QProcess process;
    process.start("systemctl", QStringList{"--user"} + arguments);
    // The wait also fails when the program could not be started or is still running after Qt's
    // default 30 seconds.
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw Error(ErrorKind::Refused, "systemctl " + arguments.join(' ') + " failed. " +
                                            QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

/// One word of a unit file.
QString Quote(QString sWord) {
    // Backslashes go first, or those added before quotes would be doubled too. A percent sign is
    // doubled since systemd expands specifiers: 50%" becomes "50%%\"".
    return '"' + sWord.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n").replace('%', "%%") + '"';
}

QString ServiceText(std::chrono::minutes interval, const QStringList& command) {
    QString sText = "[Unit]\nDescription=Kestrove background task\n\n[Service]\nType=oneshot\nExecStart=";
    for (const QString& sWord : command) sText += Quote(sWord) + ' ';
    // A run that never ended would keep all later ones from starting.
    sText = sText.trimmed() + QString("\nTimeoutStartSec=%1min\n").arg(interval.count());
    // The manager does not have the environment of the desktop.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "LANG", "LC_TIME"}) {
        if (qEnvironmentVariableIsEmpty(name)) continue;
        sText += "Environment=" + Quote(QString(name) + '=' + qEnvironmentVariable(name)) + '\n';
    }
    return sText;
}

// With 15 minutes, the first run comes 15 minutes after the timer starts, the next 15 minutes
// after the service was last activated.
QString TimerText(std::chrono::minutes interval) {
    return QString(
               "[Unit]\nDescription=Kestrove background task\n\n"
               "[Timer]\nOnActiveSec=%1min\nOnUnitActiveSec=%1min\n\n"
               "[Install]\nWantedBy=timers.target\n")
        .arg(interval.count());
}

}  // namespace

BackgroundTimer::BackgroundTimer(const QString& sName) : _sUnit("kestrove-" + sName) {}

Task<bool> BackgroundTimer::RequestAccessAsync() {
    const QString sRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without a running manager systemctl would fail and throw, so this answers false beforehand.
    if (sRuntime.isEmpty() || !QFileInfo::exists(sRuntime + "/systemd/private")) co_return false;
    const QString sSearched =
        co_await RunOnWorker([] { return Systemctl({"show", "--property=UnitPath", "--value"}); });
    co_return QProcess::splitCommand(sSearched.trimmed()).contains(UnitFolder());
}

bool BackgroundTimer::IsRegistered() const {
    // Only the file counts: a timer that is stopped but still has its file is registered.
    return QFileInfo::exists(UnitPath(_sUnit + ".timer"));
}

Task<> BackgroundTimer::UnregisterAsync() const {
    return RunOnWorker([sTimer = _sUnit + ".timer", sService = _sUnit + ".service"] {
        // The timer goes first, so that it cannot start the service again once that is stopped. If
        // either call throws, both files stay.
        Systemctl({"disable", "--now", sTimer});
        Systemctl({"stop", sService});
        FileSystem::RemoveFile(UnitPath(sTimer));
        FileSystem::RemoveFile(UnitPath(sService));
    });
}

Task<> BackgroundTimer::RegisterAsync(std::chrono::minutes interval, QStringList arguments) const {
    arguments.prepend(QCoreApplication::applicationFilePath());
    return RunOnWorker([sUnit = _sUnit, interval, arguments] {
        QDir().mkpath(UnitFolder());
        FileSystem::ReplaceFile(UnitPath(sUnit + ".service"), ServiceText(interval, arguments).toUtf8(),
                                FileSystem::Access::Shared);
        FileSystem::ReplaceFile(UnitPath(sUnit + ".timer"), TimerText(interval).toUtf8(), FileSystem::Access::Shared);
        // Comes last, since systemctl must find the finished files to enable the timer.
        Systemctl({"enable", "--now", sUnit + ".timer"});
    });
}
