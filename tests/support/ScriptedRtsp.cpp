/*
 * Drives a camera whose replies are data: a script maps each RTSP method to lists of reply steps,
 * and travels to the peer among its options when the process starts. The static builders produce
 * such scripts and options. Afterwards the peer keeps the record, and the counting methods fetch
 * it anew on each call and filter it here.
 */
#include "support/ScriptedRtsp.h"

#include "support/Wait.h"

// Wraps twice: a single text "x" becomes [["x"]], and an array ["a", "b"] becomes [["a", "b"]],
// one entry of two steps.
nlohmann::json Always(nlohmann::json steps) {
    return nlohmann::json::array({steps.is_array() ? steps : nlohmann::json::array({steps})});
}

namespace {

nlohmann::json WithScript(nlohmann::json options, const nlohmann::json& script) {
    options["script"] = script;
    return options;
}

/// What makes a camera strict, beside other options.
nlohmann::json WithStrict(const std::string& sPassword, nlohmann::json options) {
    // Overwrites equal keys, so "digest" and "media" from the caller give way to the strict ones,
    // while others such as "refusal_delay" stay.
    options.update(ScriptedRtsp::Strict(sPassword));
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

nlohmann::json ScriptedRtsp::Strict(const std::string& sPassword) {
    const std::string sDescription =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Camera\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:trackID=1\r\n";
    // SETUP and PLAY share this start, so that both name the same session, with a time-out of 60
    // seconds.
    const auto sOK = kOK + "Session: 4711;timeout=60\r\n";
    return {
        {"script",
         {
             {"GET", Always("HTTP/1.0 200 OK\r\n\r\n")},
             {"DESCRIBE",
              Always(kOK + "Content-Type: application/sdp\r\nContent-Length: {length}\r\n\r\n" + sDescription)},
             {"SETUP", Always(sOK + "Transport: {transport}\r\n\r\n")},
             {"PLAY", Always(sOK + "\r\n")},
             {"OPTIONS", Always(kOK + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n")},
             {"TEARDOWN", Always(kOK + "\r\n")},
         }},
        {"digest", {{"user", "admin"}, {"password", sPassword}}},
        {"media", {{"video", "jpeg"}}},
    };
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
    // Requests that came before the call count too.
    return WaitFor([&] { return Requests(sStart).size() >= iTimes; });
}

std::vector<std::pair<std::string, int>> ScriptedRtsp::Refusals() {
    std::vector<std::pair<std::string, int>> refusals;
    for (const auto& refusal : Call("refusals")) refusals.emplace_back(refusal["request"], refusal["status"]);
    return refusals;
}

int ScriptedRtsp::RefusedLogIns() {
    int iRefused = 0;
    for (const auto& refusal : Call("refusals")) {
        // Adds 0 or 1. A 401 to a request without credentials, the usual first step of Digest, is
        // left out, as is one that only renews the nonce.
        iRefused += refusal["status"] == 401 && refusal["credentials"] == true && refusal["renewal"] == false;
    }
    return iRefused;
}

int ScriptedRtsp::Taken(const QString& sStart) {
    int iTaken = 0;
    for (const auto& request : Call("requests")) {
        iTaken += QString::fromStdString(request["text"]).startsWith(sStart) && request["taken"] == true;
    }
    return iTaken;
}

StrictCamera::StrictCamera(const std::string& sPassword, nlohmann::json options)
    : ScriptedRtsp(Strict(sPassword)["script"], WithStrict(sPassword, std::move(options))) {}
