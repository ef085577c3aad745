#include "platform/TcpEnd.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

#include <QAbstractSocket>

TcpEndWatch::~TcpEndWatch() {
    if (_iDescriptor >= 0) ::close(_iDescriptor);
}

void TcpEndWatch::Watch(const QAbstractSocket& socket) {
    if (_iDescriptor >= 0) ::close(std::exchange(_iDescriptor, -1));
    const auto descriptor = socket.socketDescriptor();
    if (descriptor >= 0) _iDescriptor = ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0);
}

bool TcpEndWatch::LeftUnread(const QAbstractSocket& socket) {
    const int iDescriptor = std::exchange(_iDescriptor, -1);
    if (iDescriptor < 0) return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    int iUnacknowledged = 0;
    const bool bKnown = ::getsockopt(iDescriptor, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
                        ::ioctl(iDescriptor, SIOCOUTQ, &iUnacknowledged) == 0;
    ::close(iDescriptor);
    if (socket.bytesToWrite() > 0) return true;
    // The FIN of a peer that closes acknowledges all that it has received. What lies unread at its close, or comes
    // after it, is answered with a reset.
    return bKnown && (info.tcpi_state == TCP_CLOSE || (info.tcpi_state == TCP_CLOSE_WAIT && iUnacknowledged > 0));
}
