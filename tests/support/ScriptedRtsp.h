#pragma once

#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "support/Peer.h"

/// The start of a camera's "200 OK", with its CSeq filled in by the peer.
inline const std::string kOK = "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n";

/// A script's entry with one reply, for every request of a method.
nlohmann::json Always(nlohmann::json steps);

/// A camera's RTSP side that answers as a script tells it; tests/rig/scripted_rtsp.py explains scripts and the
/// other options ("digest", "addresses", "media") that make it a strict camera or let it play live media.
///
///     ScriptedRtsp camera(ScriptedRtsp::Refusing());
///     ... camera.Count("DESCRIBE") ...
class ScriptedRtsp : public Peer {
public:
    explicit ScriptedRtsp(const nlohmann::json& script, nlohmann::json options = nlohmann::json::object());

    /// Refuses every DESCRIBE, as a camera does a wrong password.
    static nlohmann::json Refusing();
    /// The options of a camera that checks the Digest answer of every request, the tunnel's legs included, for the
    /// user "admin" and this password, and plays live JPEG pictures on any path; "script" is its script.
    static nlohmann::json Strict(const std::string& sPassword);
    /// Takes connections and never says a word.
    static nlohmann::json Silent() { return nlohmann::json::object(); }

    QUrl Url(const QString& sUserInfo = {}, const QString& sPath = "/live?channel=1") const {
        return QUrl("rtsp://" + sUserInfo + "127.0.0.1:" + QString::number(Port()) + sPath);
    }
    /// The requests so far that begin with `sStart`, such as "DESCRIBE".
    QStringList Requests(const QString& sStart = {});
    int Count(const QString& sStart) { return static_cast<int>(Requests(sStart).size()); }
    /// Those of them that carried credentials: the log-ins that a camera counts against an account.
    int LogIns(const QString& sStart = {}) {
        return static_cast<int>(Requests(sStart).filter("\r\nAuthorization: ").size());
    }
    [[nodiscard]] bool WaitForRequest(const QString& sStart, int iTimes = 1);
    /// How many connections it has accepted.
    int Connections() { return Call("connections"); }
    /// The request lines and statuses of the requests that the camera refused.
    std::vector<std::pair<std::string, int>> Refusals();
    /// How many requests that carried credentials a strict camera has refused: the log-ins that it counts. A 401 that
    /// only renews its nonce counts nothing.
    int RefusedLogIns();
    /// How many of the requests that begin with `sStart` it has taken.
    int Taken(const QString& sStart);
    /// How many TEARDOWNs it has taken: the sessions that were ended properly.
    int EndedSessions() { return Taken("TEARDOWN "); }
    /// The most requests with credentials that were ever waiting for their answers at once.
    int MostLogInsAtOnce() { return Call("most_logins_at_once"); }
    /// How many connections it closed because their sessions had nothing taken within their time-outs.
    int ExpiredSessions() { return Call("expired_sessions"); }
    /// How many requests it met with 401 and a renewed nonce: those signed on a nonce that it had renewed.
    int NonceRenewals() { return Call("nonce_renewals"); }
    /// The most such 401s that met the requests of one connection one after another, with none taken between.
    int MostRenewalsInARow() { return Call("most_renewals_in_a_row"); }
    /// A strict camera's password changes, and it drops every connection, or with `bKeepSessions` lets them play on.
    void SetPassword(const std::string& sPassword, bool bKeepSessions = false) {
        Call("set_password", {{"password", sPassword}, {"keep_sessions", bKeepSessions}});
    }
    /// A strict camera starts again, with a new nonce.
    void Restart() { Call("restart"); }
};

/// A camera that checks the Digest answer of every request (`ScriptedRtsp::Strict`), with further options such as
/// "refusal_delay".
struct StrictCamera : ScriptedRtsp {
    explicit StrictCamera(const std::string& sPassword, nlohmann::json options = nlohmann::json::object());
};
