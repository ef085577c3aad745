#pragma once

class QAbstractSocket;

/// Whether the other end of a TCP connection ended it without reading what was sent last. Qt closes its descriptor as
/// soon as it reads the end, before it reports it, and reports a reset as it reports a close: this holds a descriptor
/// of its own to the socket until the end is reported.
class TcpEndWatch {
public:
    TcpEndWatch() = default;
    TcpEndWatch(const TcpEndWatch&) = delete;
    TcpEndWatch& operator=(const TcpEndWatch&) = delete;
    ~TcpEndWatch();

    /// `socket` has just connected.
    void Watch(const QAbstractSocket& socket);
    /// As `socket` reports its end: whether some of what was written last may not have been read. Qt had not sent it
    /// yet; or the other end closed before it arrived; or the other end reset the connection, as a system does that
    /// closes a socket with data unread, though a peer that drops a connection after reading everything resets it
    /// too. The descriptor is let go.
    bool LeftUnread(const QAbstractSocket& socket);

private:
    int _iDescriptor = -1;
};
