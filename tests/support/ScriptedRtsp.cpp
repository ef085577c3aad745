#include "support/ScriptedRtsp.h"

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
