#pragma once

#include <memory>

#include <QAbstractSocket>
#include <QDeadlineTimer>

#include "platform/Async.h"

class QTcpSocket;

/// The socket's last failure as an `Error` of the fitting kind.
Error SocketError(const QAbstractSocket& socket, std::source_location where = std::source_location::current());

/// A direct TCP or TLS connection for coroutines. It stays on the thread that made it, and outlives its waits.
/// A wait throws `TimedOut` at its deadline, and `Cancelled` after the token's cancellation or `Close`.
class TcpConnection {
public:
    enum class Security { None, Tls };

    explicit TcpConnection(CancelToken cancel = {});
    ~TcpConnection();

    /// With TLS the peer's certificate must be valid for `sHost`.
    Task<> ConnectAsync(QString sHost, quint16 port, QDeadlineTimer deadline, Security security = Security::None,
                        QAbstractSocket::NetworkLayerProtocol protocol = QAbstractSocket::AnyIPProtocol);
    /// Queues bytes for sending. A failure shows in the next read.
    void Write(const QByteArray& bytes);
    /// How much of what was written the network has not taken yet.
    qint64 UnsentBytes() const;
    bool IsConnected() const;
    /// What has arrived, once there is something; nothing when the peer has closed. While nobody reads, little is
    /// taken from the network, which holds the sender back.
    Task<QByteArray> ReadAsync(QDeadlineTimer deadline);
    void Close();
    /// Throws `Cancelled` after the token's cancellation or `Close`.
    void ThrowIfEnded() const;

private:
    Task<> WaitForChangeAsync(QDeadlineTimer deadline);

    const CancelToken _cancel;
    AsyncEvent _changed;
    bool _bClosed = false;
    std::optional<Error> _failure;
    std::unique_ptr<QTcpSocket> _socket;  // last, because its signals use the other members until it is gone
};
