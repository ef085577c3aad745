#pragma once

#include <QUrl>

#include "streaming/TransportProtocol.h"

/// Where an RTSP stream is and how it is to be fetched; fixed when decoding starts.
struct RTSPOptions {
    /// With the scheme "rtsp" and without user information.
    QUrl StreamingUri;
    /// The path and query, for the tunnel's request lines.
    QString sVideoStreamPath;
    QString sHost;
    int iPort = 0;
    /// The port that replaces the address's, as `iPort` then is; -1 for none.
    int iOverwritePort = -1;
    TransportProtocol transportProtocol = TransportProtocol::TCP;
    QString sUserName;
    QString sPassword;
    bool bMuted = false;
    /// Requests carry a dotted number in place of a host name. The only member that changes later.
    bool RemoveAlphabetsInURL = false;

    /// The address as requests carry it.
    QString Address() const { return StreamingUri.toString(QUrl::FullyEncoded); }
};
