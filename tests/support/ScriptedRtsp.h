#pragma once

#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "support/Peer.h"

/// A camera's RTSP side that answers as a script tells it; tests/rig/scripted_rtsp.py explains scripts.
///
///     ScriptedRtsp camera(ScriptedRtsp::Refusing());
///     ... camera.Count("DESCRIBE") ...
class ScriptedRtsp : public Peer {
public:
    explicit ScriptedRtsp(const nlohmann::json& script) : Peer("scripted_rtsp", {{"script", script}}) {}

    /// Refuses every DESCRIBE, as a camera does a wrong password.
    static nlohmann::json Refusing();
    /// Takes connections and never says a word.
    static nlohmann::json Silent() { return nlohmann::json::object(); }

    QUrl Url() const { return QUrl("rtsp://127.0.0.1:" + QString::number(Port()) + "/live"); }
    /// The requests so far that begin with `sStart`, such as "DESCRIBE".
    QStringList Requests(const QString& sStart = {});
    int Count(const QString& sStart) { return static_cast<int>(Requests(sStart).size()); }
    /// How many connections it has accepted.
    int Connections() { return Call("connections"); }
};
