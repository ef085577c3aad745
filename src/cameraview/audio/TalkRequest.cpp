#include "cameraview/audio/TalkRequest.h"

#include "codec/G711.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/HttpAuthentication.h"

QByteArray TalkRequest::Head(const std::optional<QByteArray>& answer) const {
    HttpAuthentication authentication({.sUserName = sUserName, .sPassword = sPassword, .bSecureOrigin = bSecureOrigin});
    return Head(answer, authentication);
}

QByteArray TalkRequest::Head(const std::optional<QByteArray>& answer, HttpAuthentication& authentication) const {
    QByteArrayList lines{"POST " + Http::RequestTarget(uri) + (IsAxis() ? " HTTP/1.0" : " HTTP/1.1")};
    if (!sMake.isNull()) lines << (IsAmcrest() ? "Content-Type: Audio/PCM" : "Content-Type: audio/basic");
    if (!IsAxis()) {
        lines << (IsAmcrest() || answer ? "Content-Length: 9999999" : "Content-Length: 0") << "Connection: Keep-Alive"
              << "Cache-Control: no-cache ";
    }
    if (const auto challenge = answer ? ChallengeOf(*answer) : std::nullopt; challenge && !sUserName.isEmpty()) {
        if (const QByteArray value = authentication.Answer(*challenge, "POST", uri); !value.isEmpty()) {
            lines << "Authorization: " + value;
        }
    }
    return lines.join("\r\n") + "\r\n\r\n";
}

QString TalkRequest::Unanswerable(const QByteArray& answer) const {
    const auto challenge = ChallengeOf(answer);
    if (!challenge) return {};
    if (sUserName.isEmpty()) return "Talk-back failed: the camera asks for a user name and password, and none is set.";
    if (const auto login = LogInRefusals::LogInOf(uri, sUserName, sPassword);
        LogInRefusals::TurnOf(login) == LogInRefusals::Turn::HeldBack) {
        return XRUtils::GetString(LogInRefusals::HoldOf(login) == LogInRefusals::Hold::Unanswered
                                      ? "the_camera_gave_no_answer_to_the_user_name_and_password_"
                                      : "the_camera_refused_the_user_name_or_password_");
    }
    if (HttpAuthentication({.sUserName = sUserName, .sPassword = sPassword}).CanAnswer(*challenge)) return {};
    return "Talk-back failed: the camera asks for a kind of authentication that cannot be answered.";
}

QByteArray TalkRequest::Body(const QByteArray& abPCM) const {
    if (IsAmcrest()) return abPCM;
    const auto codes = G711MuLawEncoder::MuLawEncode(
        std::span(reinterpret_cast<const std::uint8_t*>(abPCM.constData()), static_cast<std::size_t>(abPCM.size())));
    return {reinterpret_cast<const char*>(codes.data()), std::ssize(codes)};
}

std::optional<HttpResponseHead> TalkRequest::ChallengeOf(QByteArray answer) {
    if (answer.isEmpty()) return std::nullopt;
    answer += "\r\n\r\n";
    try {
        if (auto head = HttpResponseHead::Take(answer); head && head->iStatus == 401) return head;
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);  // not HTTP, and so no challenge
    }
    return std::nullopt;
}
