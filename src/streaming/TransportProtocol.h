#pragma once

#include <QString>

/// How an RTSP stream travels: through the HTTP tunnel, interleaved on the RTSP connection, or in datagrams.
enum class TransportProtocol { HTTP = 0, TCP = 1, UDP = 2 };

/// The enumerator's name; the number of any other value.
inline QString ToString(TransportProtocol protocol) {
    switch (protocol) {
        case TransportProtocol::HTTP: return "HTTP";
        case TransportProtocol::TCP: return "TCP";
        case TransportProtocol::UDP: return "UDP";
    }
    return QString::number(static_cast<int>(protocol));
}
