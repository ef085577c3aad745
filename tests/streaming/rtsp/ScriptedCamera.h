#pragma once

#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "support/Peer.h"
#include "support/Wait.h"

inline const std::string kOK = "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n";

/// One reply, for every request of a method.
inline nlohmann::json Always(nlohmann::json steps) {
    return nlohmann::json::array({steps.is_array() ? steps : nlohmann::json::array({steps})});
}

/// tests/rig/scripted_rtsp.py: a camera that says what it is told to.
struct Camera : Peer {
    /// `options` are the peer's others: "digest", "addresses", "media".
    explicit Camera(const nlohmann::json& script, const nlohmann::json& options = nlohmann::json::object())
        : Peer("scripted_rtsp", WithScript(options, script)) {}

    QUrl Url(const QString& sUserInfo = {}, const QString& sPath = "/live?channel=1") const {
        return QUrl("rtsp://" + sUserInfo + "127.0.0.1:" + QString::number(Port()) + sPath);
    }

    QStringList Requests(const QString& sStart = {}) {
        QStringList requests;
        for (const auto& request : Call("requests")) {
            const auto sText = QString::fromStdString(request["text"]);
            if (sText.startsWith(sStart)) requests << sText;
        }
        return requests;
    }

    /// The request lines and statuses of the requests that the camera refused.
    std::vector<std::pair<std::string, int>> Refusals() {
        std::vector<std::pair<std::string, int>> refusals;
        for (const auto& refusal : Call("refusals")) refusals.emplace_back(refusal["request"], refusal["status"]);
        return refusals;
    }

    [[nodiscard]] bool WaitForRequest(const QString& sStart, int iTimes = 1) {
        return WaitFor([&] { return Requests(sStart).size() >= iTimes; });
    }

private:
    static nlohmann::json WithScript(nlohmann::json options, const nlohmann::json& script) {
        options["script"] = script;
        return options;
    }
};
