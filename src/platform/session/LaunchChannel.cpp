#include "platform/session/LaunchChannel.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>

#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace {

using namespace std::chrono_literals;

constexpr QByteArrayView kRequest = "bring-forward\n";
constexpr QByteArrayView kDone = "done\n";

/// Held: a process holds the channel, and has not brought its window forward.
enum class Asked { Done, NobodyListens, Held };

/// Left connected to the process that holds the channel, when there is one that has not gone.
Asked Ask(QLocalSocket& socket, const QString& sPath, QDeadlineTimer deadline, LaunchChannel::Launch launch) {
    socket.abort();
    socket.connectToServer(sPath);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        // A socket that nobody listens on is left behind by a process that has ended without closing it.
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? Asked::NobodyListens
                   : Asked::Held;
    }
    if (launch == LaunchChannel::Launch::NewWindow) return Asked::Held;  // it goes on hearing the launches
    socket.write(kRequest.data(), kRequest.size());
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState) return Asked::NobodyListens;  // it has gone meanwhile
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) && !socket.canReadLine()) {
            return socket.state() == QLocalSocket::ConnectedState ? Asked::Held : Asked::NobodyListens;
        }
    }
    return socket.readLine() == kDone ? Asked::Done : Asked::Held;
}

/// Opens the lock of the launches, a lock file of the profile, never through a link. False where it cannot be opened.
bool OpenLock(QFile& file) {
    try {
        const int descriptor = FileSystem::OpenLockFile(file.fileName());
        if (file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) return true;
        ::close(descriptor);
    } catch (const std::exception&) {
    }
    return false;
}

/// Two launches at the same moment must not both decide that nobody listens. A holder that is stuck is waited
/// for only so long.
class StartLock {
public:
    StartLock(const QString& sPath, QDeadlineTimer deadline) : _file(sPath) {
        if (!OpenLock(_file)) return;
        while (flock(_file.handle(), LOCK_EX | LOCK_NB) != 0 && !deadline.hasExpired()) {
            std::this_thread::sleep_for(20ms);
        }
    }

private:
    QFile _file;  // closing it releases the lock
};

}  // namespace

QString LaunchChannel::ProfileFolder() {
    const auto canonical = [](const QString& sFolder) {  // a link to a profile is that profile
        const QString sPath = QFileInfo(sFolder).canonicalFilePath();
        return sPath.isEmpty() ? sFolder : sPath;
    };
    const QByteArray profile = (canonical(Folders::Config()) + '\n' + canonical(Folders::Local())).toUtf8();
    // Short, since the socket's whole path must fit into an address of 108 bytes.
    const QString sName = QCryptographicHash::hash(profile, QCryptographicHash::Sha256).toHex().left(16);
    const QString sFolder = Folders::Runtime() + '/' + sName;
    ::mkdir(QFile::encodeName(sFolder).constData(), S_IRWXU);
    return sFolder;
}

std::unique_ptr<LaunchChannel> LaunchChannel::Claim(const QString& sFolder, std::chrono::milliseconds patience,
                                                    Launch launch) {
    const QString sPath = QDir(sFolder).filePath("launch");
    const StartLock lock(sPath + ".lock", QDeadlineTimer(2 * patience));
    std::unique_ptr<LaunchChannel> channel(new LaunchChannel(sPath));
    const Asked asked = Ask(channel->_holder, sPath, QDeadlineTimer(patience), launch);
    if (asked == Asked::Done) return nullptr;
    if (asked == Asked::NobodyListens) {
        channel->Listen(sPath);
    } else {
        channel->WatchHolder();
    }
    return channel;
}

LaunchChannel::LaunchChannel(const QString& sPath) : _sPath(sPath) {
    // The connection to the holder ends when it quits or dies: then this window hears the launches, unless another
    // has been quicker.
    _takeOver.setSingleShot(true);
    QObject::connect(&_holder, &QLocalSocket::disconnected, &_takeOver, [this] { _takeOver.start(0); });
    QObject::connect(&_takeOver, &QTimer::timeout, &_takeOver, [this] { TakeOver(); });
}

LaunchChannel::~LaunchChannel() {
    Close();
}

void LaunchChannel::Listen(const QString& sPath) {
    QLocalServer::removeServer(sPath);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(sPath)) {
        _sListenFailure = sPath + ": " + _server.errorString();
        return;
    }
    QObject::connect(&_server, &QLocalServer::newConnection, [this] { Answer(); });
}

void LaunchChannel::Close() {
    _bClosed = true;
    _takeOver.stop();
    _holder.abort();
    _server.close();  // also removes the socket file
    // The windows that wait for the channel hear at once that it is free, not only when this process has ended.
    for (QLocalSocket* socket : _server.findChildren<QLocalSocket*>()) socket->abort();
}

void LaunchChannel::TakeOver() {
    // A connection that was still waiting when the last try gave up may have been made since: it reaches the holder,
    // and its end starts the take-over again. Asking anew would drop it, and the drop would read as that end.
    if (_bClosed || _server.isListening() || _holder.state() == QLocalSocket::ConnectedState) return;
    QFile lock(_sPath + ".lock");
    if (!OpenLock(lock)) return;
    if (flock(lock.handle(), LOCK_EX | LOCK_NB) != 0) {
        return _takeOver.start(100ms);  // a launch is deciding just now, and may be the next holder
    }
    if (Ask(_holder, _sPath, QDeadlineTimer(1s), Launch::NewWindow) == Asked::NobodyListens) return Listen(_sPath);
    WatchHolder();
}

void LaunchChannel::WatchHolder() {
    // Too busy to be reached just now. A connection that is still being made says nothing if it fails, as it does
    // when the holder quits before taking it, so it is looked at again.
    if (_holder.state() != QLocalSocket::ConnectedState) _takeOver.start(1s);
}

void LaunchChannel::Answer() {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kRequest.size()) socket->abort();
                return;
            }
            // Only the one request is understood, and the launch's arguments do not come with it.
            if (socket->readLine() == kRequest && _bringForward && _server.isListening()) {
                _bringForward();
                socket->write(kDone.data(), kDone.size());
            }
            socket->disconnectFromServer();
        });
    }
}
