#pragma once

#include <QHash>
#include <QProcess>

/// The real program in a process of its own, sharing the test's folders and network. Killed when this goes.
class AppProcess {
public:
    /// `environment` is added to the test's own.
    explicit AppProcess(const QStringList& arguments = {}, const QHash<QString, QString>& environment = {});
    ~AppProcess();

    /// Waits until the program's debugging log has held `sPart` that many times.
    [[nodiscard]] bool WaitForLog(const QString& sPart, int iCount = 1);
    QString Log();

    /// Sends the signal and gives the exit status, or -1 when the program was killed or did not end.
    int End(int iSignal);
    /// Waits for the program to end by itself, with the same result.
    int Wait();
    /// Only sends the signal: SIGSTOP makes a program that hangs.
    void Signal(int iSignal);

private:
    QProcess _process;
    QString _sLog;
};
