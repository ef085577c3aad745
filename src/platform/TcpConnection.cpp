#include "platform/TcpConnection.h"

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslSocket>

namespace {

constexpr qint64 kReadBufferSize = qint64{256} * 1024;

ErrorKind KindOfSocketError(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError: return ErrorKind::Refused;
        case QAbstractSocket::RemoteHostClosedError: return ErrorKind::Reset;
        case QAbstractSocket::HostNotFoundError: return ErrorKind::HostNotFound;
        case QAbstractSocket::SocketTimeoutError: return ErrorKind::TimedOut;
        case QAbstractSocket::SocketAccessError: return ErrorKind::Denied;
        case QAbstractSocket::AddressInUseError:
        case QAbstractSocket::SocketResourceError: return ErrorKind::Busy;
        case QAbstractSocket::SslHandshakeFailedError:
        case QAbstractSocket::SslInternalError:
        case QAbstractSocket::SslInvalidUserDataError: return ErrorKind::Tls;
        default: return ErrorKind::Unreachable;
    }
}

}  // namespace

Error SocketError(const QAbstractSocket& socket, std::source_location where) {
    return {KindOfSocketError(socket.error()), socket.errorString(), nullptr, where};
}

TcpConnection::TcpConnection(CancelToken cancel) : _cancel(std::move(cancel)) {}

TcpConnection::~TcpConnection() = default;

Task<> TcpConnection::ConnectAsync(QString sHost, quint16 port, QDeadlineTimer deadline, Security security,
                                   QAbstractSocket::NetworkLayerProtocol protocol) {
    ThrowIfEnded();
    _socket = security == Security::Tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    _socket->setProxy(QNetworkProxy::NoProxy);
    _socket->setReadBufferSize(kReadBufferSize);

    const auto wake = [this] { _changed.Set(); };
    QObject::connect(_socket.get(), &QTcpSocket::stateChanged, wake);
    QObject::connect(_socket.get(), &QTcpSocket::readyRead, wake);
    QObject::connect(_socket.get(), &QTcpSocket::errorOccurred, [this] {
        if (!_failure) _failure = SocketError(*_socket);
        _changed.Set();
    });

    auto* const tls = qobject_cast<QSslSocket*>(_socket.get());
    if (tls) {
        QObject::connect(tls, &QSslSocket::encrypted, wake);
        tls->connectToHostEncrypted(sHost, port, QIODevice::ReadWrite, protocol);
    } else {
        _socket->connectToHost(sHost, port, QIODevice::ReadWrite, protocol);
    }

    while (tls ? !tls->isEncrypted() : _socket->state() != QAbstractSocket::ConnectedState) {
        if (_socket->bytesAvailable() > 0) break;  // a quick peer has already answered and left
        if (_failure) {
            const bool bInHandshake = tls && _failure->Kind() == ErrorKind::Reset;
            throw bInHandshake ? Error(ErrorKind::Tls, _failure->Message()) : *_failure;
        }
        co_await WaitForChangeAsync(deadline);
    }
}

void TcpConnection::Write(const QByteArray& bytes) {
    if (IsConnected()) _socket->write(bytes);
}

qint64 TcpConnection::UnsentBytes() const {
    return _socket ? _socket->bytesToWrite() : 0;
}

bool TcpConnection::IsConnected() const {
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

Task<QByteArray> TcpConnection::ReadAsync(QDeadlineTimer deadline) {
    for (;;) {
        ThrowIfEnded();
        if (!_socket) co_return QByteArray();
        if (_socket->isOpen() && _socket->bytesAvailable() > 0) co_return _socket->readAll();
        if (_failure && _failure->Kind() != ErrorKind::Reset) throw *_failure;
        if (_socket->state() == QAbstractSocket::UnconnectedState) co_return QByteArray();
        co_await WaitForChangeAsync(deadline);
    }
}

Task<QByteArray> TcpConnection::ReadVerdictAsync(QDeadlineTimer deadline) {
    const PendingWork pending;
    const CancelToken caller = _cancel;
    const auto restore = qScopeGuard([&] { _cancel = caller; });
    for (;;) {
        const CancelToken quitting = PendingWork::Quitting();
        if (quitting.IsCancelled()) {
            if (!_verdictCut) _verdictCut = QDeadlineTimer(Scaled(kVerdictAfterQuitting));
            _cancel = {};
            co_return co_await ReadAsync(std::min(deadline, *_verdictCut));
        }
        _cancel = quitting;
        try {
            co_return co_await ReadAsync(deadline);
        } catch (const Error& ex) {
            if (ex.Kind() != ErrorKind::Cancelled || _bClosed || !quitting.IsCancelled()) throw;
        }
    }
}

void TcpConnection::Close() {
    _bClosed = true;
    if (_socket) _socket->abort();
    _changed.Set();
}

void TcpConnection::ThrowIfEnded() const {
    _cancel.ThrowIfCancelled();
    if (_bClosed) throw Error(ErrorKind::Cancelled, "The connection was closed.");
}

Task<> TcpConnection::WaitForChangeAsync(QDeadlineTimer deadline) {
    _changed = {};
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    const bool bChanged = remaining > 0ms && co_await _changed.WaitAsync(remaining, _cancel);
    ThrowIfEnded();
    if (!bChanged) throw Error(ErrorKind::TimedOut, "The operation has timed out.");
}
