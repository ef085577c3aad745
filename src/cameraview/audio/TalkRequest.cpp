#include "cameraview/audio/TalkRequest.h"

#include "codec/G711.h"
#include "core/Digest.h"
#include "core/Log.h"
#include "platform/HttpMessage.h"

QByteArray TalkRequest::Head(const std::optional<QByteArray>& answer) const {
    QByteArrayList lines{"POST " + Http::RequestTarget(uri) + (IsAxis() ? " HTTP/1.0" : " HTTP/1.1")};
    if (!sMake.isNull()) lines << (IsAmcrest() ? "Content-Type: Audio/PCM" : "Content-Type: audio/basic");
    if (!IsAxis()) {
        lines << (IsAmcrest() || answer ? "Content-Length: 9999999" : "Content-Length: 0") << "Connection: Keep-Alive"
              << "Cache-Control: no-cache ";
    }
    if (!sUserName.isEmpty()) {
        const auto challenge = answer ? ChallengeOf(*answer) : std::nullopt;
        lines << (challenge ? Utility::DigestAuthHeader(sUserName, sPassword, *challenge, 1, uri, "POST").toUtf8()
                            : QByteArray("Authorization: " + Http::BasicAuthorization(sUserName, sPassword)));
    }
    return lines.join("\r\n") + "\r\n\r\n";
}

QByteArray TalkRequest::Body(const QByteArray& abPCM) const {
    if (IsAmcrest()) return abPCM;
    const auto codes = G711MuLawEncoder::MuLawEncode(
        std::span(reinterpret_cast<const std::uint8_t*>(abPCM.constData()), static_cast<std::size_t>(abPCM.size())));
    return {reinterpret_cast<const char*>(codes.data()), std::ssize(codes)};
}

std::optional<DigestAuthenticationHeader> TalkRequest::ChallengeOf(QByteArray answer) {
    if (answer.isEmpty()) return std::nullopt;
    answer += "\r\n\r\n";
    try {
        const auto head = HttpResponseHead::Take(answer);
        if (!head || head->IsSuccess()) return std::nullopt;
        for (const HttpChallenge& offered : head->Challenges()) {
            if (offered.sScheme.compare("Digest", Qt::CaseInsensitive) != 0) continue;
            const auto challenge = DigestAuthenticationHeader::Parse(offered.sParameter);
            if (challenge.IsAnswerable()) return challenge;
        }
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);  // not HTTP, and so no challenge
    }
    return std::nullopt;
}
