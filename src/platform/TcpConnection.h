#pragma once

#include <chrono>
#include <memory>
#include <optional>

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

    /// How long quitting waits for a verdict that is on its way.
    static constexpr std::chrono::milliseconds kVerdictAfterQuitting{2'000};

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
    /// As `ReadAsync`, for the answer to credentials that have gone out. The camera judges them whatever becomes of
    /// the caller, and a verdict that nobody hears is a right password taken for one without an answer, or a wrong
    /// one sent again: so the token's cancellation does not end this wait, and quitting, which waits for it, ends it
    /// `kVerdictAfterQuitting` after it has begun at most. `Close` ends it at once.
    Task<QByteArray> ReadVerdictAsync(QDeadlineTimer deadline);
    void Close();
    /// Throws `Cancelled` after the token's cancellation or `Close`.
    void ThrowIfEnded() const;

private:
    Task<> WaitForChangeAsync(QDeadlineTimer deadline);

    CancelToken _cancel;
    AsyncEvent _changed;
    /// Where quitting cuts the wait for a verdict, once it has begun.
    std::optional<QDeadlineTimer> _verdictCut;
    bool _bClosed = false;
    std::optional<Error> _failure;
    std::unique_ptr<QTcpSocket> _socket;  // last, because its signals use the other members until it is gone
};
