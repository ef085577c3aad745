/*
 * Keeps the server's options apart from its process, so that the process can be killed and started
 * again with the same settings.
 */
#include "support/RtspServer.h"

#include <csignal>

RtspServer::RtspServer(const nlohmann::json& streams, nlohmann::json options) : _options(std::move(options)) {
    Restart(streams);
}

QUrl RtspServer::Url(const QString& sPath) const {
    return QUrl(QString("rtsp://127.0.0.1:%1").arg(Port()) + sPath);
}

int RtspServer::Count(const std::string& sMethod) {
    return _peer.value().Call("count", {{"method", sMethod}});
}

void RtspServer::Freeze() {
    _peer.value().Signal(SIGSTOP);
}

void RtspServer::Thaw() {
    _peer.value().Signal(SIGCONT);
}

void RtspServer::Stop() {
    _peer.reset();
}

void RtspServer::Restart(const nlohmann::json& streams) {
    if (!streams.is_null()) _options["streams"] = streams.is_array() ? streams : nlohmann::json::array({streams});
    // Destroys a peer that still runs before starting the next, which must be able to bind the
    // port remembered below.
    _peer.emplace("rtsp_server", _options);
    _options["port"] = _peer->Port();
}
