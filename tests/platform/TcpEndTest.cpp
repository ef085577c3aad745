/*
 * Checks over real loopback connections what TcpEndWatch says of the last request once the other
 * end has gone. Each case connects a QTcpSocket to a RawPeer, starts the watch, writes one request
 * and ends the peer in the order the case sets. The verdict is taken inside errorOccurred and
 * compared afterwards.
 */
#include "platform/TcpEnd.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <QTcpSocket>

#include "support/Wait.h"

namespace {

/// The other end of one connection on loopback, in plain system calls, so that what it does not read stays with the
/// system.
class RawPeer {
public:
    RawPeer() : _iListener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The port stays zero, so bind picks a free one, and getsockname then reads it back for
        // the test to connect to.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        const auto* any = reinterpret_cast<sockaddr*>(&address);
        if (::bind(_iListener, any, size) != 0 || ::listen(_iListener, 1) != 0 ||
            ::getsockname(_iListener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("No listening socket");
        }
        port = ntohs(address.sin_port);
    }
    ~RawPeer() {
        for (const int iDescriptor : {_iListener, _iConnection}) {
            if (iDescriptor >= 0) ::close(iDescriptor);
        }
    }

    void Accept() { _iConnection = ::accept4(_iListener, nullptr, nullptr, SOCK_CLOEXEC); }
    // Polls without waiting and takes nothing out, so a request it has seen still counts as
    // unread.
    bool HasData() const {
        pollfd ready{_iConnection, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }
    // One call empties the queue: the test's request is 45 bytes, well within the buffer.
    void Read() const {
        char buffer[256];
        ASSERT_GT(::recv(_iConnection, buffer, sizeof buffer, 0), 0);
    }
    /// With `bReset`, as a program that drops the connection: the system resets it whatever has been read.
    void Close(bool bReset) {
        if (bReset) {
            const linger now{1, 0};
            ::setsockopt(_iConnection, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        ::close(std::exchange(_iConnection, -1));
    }

    quint16 port = 0;

private:
    int _iListener;
    int _iConnection = -1;
};

TEST(TcpEndWatch, TellsAnEndThatLeftTheLastRequestUnreadFromOneThatReadIt) {
    struct Case {
        const char* sName;
        bool bCloseFirst;  // before the request is written
        bool bRead;
        bool bReset;
        bool bLeftUnread;
    };
    const Case cases[] = {
        {"closed with it unread", false, false, false, true},
        {"closed before it came", true, false, false, true},
        {"read it and closed", false, true, false, false},
        // Only the caller can tell this from a reset over an unread request.
        {"read it and dropped the connection", false, true, true, true},
    };
    for (const auto& [sName, bCloseFirst, bRead, bReset, bLeftUnread] : cases) {
        SCOPED_TRACE(sName);
        RawPeer peer;
        QTcpSocket socket;
        TcpEndWatch watch;
        // Empty until the error arrives, which keeps "not told yet" apart from a verdict of false.
        std::optional<bool> leftUnread;
        QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { leftUnread = watch.LeftUnread(socket); });
        socket.connectToHost(QHostAddress::LocalHost, peer.port);
        ASSERT_TRUE(WaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        watch.Watch(socket);
        peer.Accept();

        // No wait comes between this close and the write, so the socket still takes the request
        // although its peer has gone.
        if (bCloseFirst) peer.Close(false);
        socket.write("DESCRIBE rtsp://camera/ RTSP/1.0\r\nCSeq: 2\r\n\r\n");
        if (!bCloseFirst) {
            // Closing before the request has arrived would turn this into the closed-first case.
            ASSERT_TRUE(WaitFor([&] { return peer.HasData(); }));
            if (bRead) peer.Read();
            // With the 45 bytes still queued, even a plain close makes the system send a reset;
            // once they are read, it ends the connection normally.
            peer.Close(bReset);
        }
        ASSERT_TRUE(WaitFor([&] { return leftUnread.has_value(); }));
        EXPECT_EQ(*leftUnread, bLeftUnread);
    }
}

}  // namespace
