#include "support/ScriptedRtsp.h"

#include "support/Wait.h"

nlohmann::json Always(nlohmann::json steps) {
    return nlohmann::json::array({steps.is_array() ? steps : nlohmann::json::array({steps})});
}

namespace {

nlohmann::json WithScript(nlohmann::json options, const nlohmann::json& script) {
    options["script"] = script;
    return options;
}

}  // namespace

ScriptedRtsp::ScriptedRtsp(const nlohmann::json& script, nlohmann::json options)
    : Peer("scripted_rtsp", WithScript(std::move(options), script)) {}

nlohmann::json ScriptedRtsp::Refusing() {
    const std::string sRefusal =
        "RTSP/1.0 401 Unauthorized\r\nCSeq: {cseq}\r\nWWW-Authenticate: Digest realm=\"cam\", nonce=\"n\"\r\n\r\n";
    return {{"DESCRIBE", nlohmann::json::array({nlohmann::json::array({sRefusal})})}};
}

QStringList ScriptedRtsp::Requests(const QString& sStart) {
    QStringList requests;
    for (const auto& request : Call("requests")) {
        const auto sText = QString::fromStdString(request["text"]);
        if (sText.startsWith(sStart)) requests << sText;
    }
    return requests;
}

bool ScriptedRtsp::WaitForRequest(const QString& sStart, int iTimes) {
    return WaitFor([&] { return Requests(sStart).size() >= iTimes; });
}

std::vector<std::pair<std::string, int>> ScriptedRtsp::Refusals() {
    std::vector<std::pair<std::string, int>> refusals;
    for (const auto& refusal : Call("refusals")) refusals.emplace_back(refusal["request"], refusal["status"]);
    return refusals;
}

int ScriptedRtsp::RefusedLogIns() {
    int iRefused = 0;
    for (const auto& refusal : Call("refusals")) iRefused += refusal["status"] == 401 && refusal["credentials"] == true;
    return iRefused;
}
