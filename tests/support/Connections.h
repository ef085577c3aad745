#pragma once

#include <QString>

#include "platform/FileSystem.h"

/// The TCP connections that this test's own network has tried to open so far ("ActiveOpens"): also those that were
/// refused at once, as one to port 0 is.
inline int TcpConnectionAttempts() {
    return QString(FileSystem::ReadFile("/proc/net/snmp")).split('\n').filter("Tcp:").at(1).section(' ', 5, 5).toInt();
}
