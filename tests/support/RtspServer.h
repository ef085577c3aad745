#pragma once

#include <optional>

#include <QUrl>
#include <nlohmann/json.hpp>

#include "support/Peer.h"

/// A camera's RTSP side, played by GStreamer. tests/rig/rtsp_server.py lists the options.
///
///     RtspServer camera({{"codec", "h265"}, {"audio", "aac"}}, {{"user", "admin"}, {"password", "secret"}});
class RtspServer {
public:
    /// `streams` is the options of one stream or an array of such; `options` are the server's own.
    explicit RtspServer(const nlohmann::json& streams = nlohmann::json::object(),
                        nlohmann::json options = nlohmann::json::object());

    int Port() const { return _options.at("port"); }
    QUrl Url(const QString& sPath = "/stream") const;

    /// How many requests of a method, such as "TEARDOWN", have been served since the last start.
    int Count(const std::string& sMethod);

    /// A frozen server keeps its connections and says nothing.
    void Freeze();
    void Thaw();

    /// A power cut.
    void Stop();
    /// Starts again on the same port, with other streams if they are given.
    void Restart(const nlohmann::json& streams = nullptr);

private:
    nlohmann::json _options;
    std::optional<Peer> _peer;
};
