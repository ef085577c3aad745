#pragma once

#include <QUrl>
#include <nlohmann/json.hpp>

#include "support/Peer.h"

/// A camera that serves MJPEG and snapshots over HTTP. tests/rig/mjpeg_server.py lists the options and paths.
///
///     MjpegServer camera({{"authentication", "digest"}, {"colour", "blue"}});
class MjpegServer {
public:
    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "secret";

    explicit MjpegServer(const nlohmann::json& options = nlohmann::json::object());

    int Port() const { return _peer.Port(); }
    QUrl Url(const QString& sPath = "/video.mjpg") const { return QUrl(_sOrigin + sPath); }
    QUrl SnapshotUrl() const { return Url("/snapshot.jpg"); }
    /// With the option "tls": the self-signed certificate, as PEM.
    QByteArray Certificate() const;

    /// Changes options; running streams follow.
    void Set(const nlohmann::json& options) { _peer.Call("set", options); }
    /// Refuses the answers to its Digest nonce from now on, and challenges with another.
    void NewNonce() { _peer.Call("new_nonce"); }
    /// Ends the running streams; new ones are served.
    void BreakOff() { _peer.Call("break_off"); }

    /// Every request so far: its "path", its "authorization" and whether that was "accepted".
    nlohmann::json Requests() { return _peer.Call("requests"); }
    int OpenStreams() { return _peer.Call("open_streams"); }
    /// How many requests carried credentials that the camera refused, replayed counts included.
    int Refusals() { return _peer.Call("refusals"); }

private:
    Peer _peer;
    QString _sOrigin;
};
