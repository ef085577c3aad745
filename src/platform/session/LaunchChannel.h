#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

/// The option with which a launch opens a window of its own even while the app runs.
inline constexpr char kNewWindowOption[] = "--new-window";

/// Keeps the app to one window for each profile, unless the user asks for another. A launch while the app runs asks
/// the running process, through a local socket, to bring its window forward, and then ends; the running process
/// hears such launches.
class LaunchChannel {
public:
    enum class Launch {
        BringForward,  ///< of the window that runs, if there is one
        NewWindow,     ///< whether or not one runs
    };

    /// Where the launches on this profile (its settings and data folders) meet, made when missing. A launch on
    /// another profile, such as the demonstration's, meets no window of this one.
    static QString ProfileFolder();

    /// Asks the process that listens in `sFolder` to bring its window forward, and waits up to `patience` for it to
    /// say that it has. Null when it has: this launch is over. Otherwise this process is the one that listens from
    /// now on, unless another still holds the channel: one that did not answer, being hung or busy, or for a new
    /// window the one that runs. Then this one hears the launches once that one has quit or died.
    static std::unique_ptr<LaunchChannel> Claim(const QString& sFolder, std::chrono::milliseconds patience,
                                                Launch launch = Launch::BringForward);

    ~LaunchChannel();
    LaunchChannel(const LaunchChannel&) = delete;
    LaunchChannel& operator=(const LaunchChannel&) = delete;

    bool IsListening() const { return _server.isListening(); }
    /// Why this process does not hear later launches; empty while it does, or when one that hangs holds the channel.
    const QString& ListenFailure() const { return _sListenFailure; }
    /// What a later launch asks for, run on the event loop before the launch is told that it is done.
    void OnLaunch(std::function<void()> bringForward) { _bringForward = std::move(bringForward); }
    /// Stops answering, and waiting to, so that the next launch goes to another window or starts a process of its
    /// own.
    void Close();

private:
    explicit LaunchChannel(const QString& sPath);
    void Listen(const QString& sPath);
    void Answer();
    void TakeOver();
    /// Tries again later unless connected to the holder, whose end then starts the take-over.
    void WatchHolder();

    QString _sPath;
    QLocalServer _server;
    QLocalSocket _holder;  ///< connected to the process that hears the launches while this one does not
    QTimer _takeOver;
    bool _bClosed = false;
    std::function<void()> _bringForward;
    QString _sListenFailure;
};
