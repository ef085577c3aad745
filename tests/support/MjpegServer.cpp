/*
 * Starts the peer process first and builds the origin afterwards, because the port is known only
 * once the peer has announced it.
 */
#include "support/MjpegServer.h"

MjpegServer::MjpegServer(const nlohmann::json& options)
    : _peer("mjpeg_server", options),
      _sOrigin(QString("%1://%2:%3")
                   .arg(options.value("tls", false) ? "https" : "http")
                   .arg(options.value("address", "127.0.0.1").c_str())
                   .arg(Port())) {}

QByteArray MjpegServer::Certificate() const {
    return QByteArray::fromStdString(_peer.Info().at("certificate"));
}
