#pragma once

#include <QUrl>

#include "cameras/NVTInfo.h"
#include "platform/Error.h"

/// What follows "http://" in an address of the camera's web server. The port of a stream address is left out, since
/// it may be that of another protocol. Throws `InvalidArgument` when such an address names no host.
inline QString WebAuthorityOf(const NVTInfo& camera) {
    if (camera.mvtTye == NVTType::ONVIF || camera.mvtTye == NVTType::QUARNEL) return camera.sAddress;
    const QString sHost = QUrl(camera.sAddress).host();
    if (sHost.isEmpty()) throw Error(ErrorKind::InvalidArgument, "Invalid URI: the camera's address names no host.");
    return sHost.contains(':') ? '[' + sHost + ']' : sHost;
}
