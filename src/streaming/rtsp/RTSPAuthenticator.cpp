#include "streaming/rtsp/RTSPAuthenticator.h"

#include <optional>

#include "core/Reports.h"
#include "platform/Aes.h"
#include "platform/Http.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/RTSPResponse.h"

namespace {

constexpr int kRefusalsMax = 3;

}  // namespace

QString RTSPAuthenticator::AuthorizationLine(Layer layer, const QString& sMethod, const QString& sUri) {
    auto& challenge = ChallengeOf(layer);
    if (_options.sUserName.isEmpty() || challenge.method == AuthenticationMethod::None) return {};
    if (challenge.method == AuthenticationMethod::Basic) {
        return "Authorization: " + Http::BasicAuthorization(_options.sUserName, _options.sPassword) + "\r\n";
    }
    // Cameras that check "uri" compare it with the request line, which for SETUP names the track (RFC 2617 3.2.2.5).
    return "Authorization: Digest " +
           challenge.digest.Answer(_options.sUserName, _options.sPassword, ++challenge.nc, sUri, sMethod,
                                   challenge.sCnonce) +
           "\r\n";
}

RTSPAuthenticator::Challenge RTSPAuthenticator::Choose(const RTSPResponse& response) {
    HttpResponseHead head;
    for (const auto& sValue : response.Headers(u"WWW-Authenticate")) {
        head.headers.emplace_back("WWW-Authenticate", sValue.toUtf8());
    }

    // Basic shows the password to the network, so it is taken only when no Digest challenge can be answered.
    Challenge chosen;
    std::optional<DigestAuthenticationHeader> strongest;  // SHA-256 before MD5
    for (const auto& [sScheme, sParameter] : head.Challenges()) {
        if (sScheme.toLower() == "basic") chosen.method = AuthenticationMethod::Basic;
        if (sScheme.toLower() != "digest" || sParameter.contains('\r')) continue;
        const auto digest = DigestAuthenticationHeader::Parse(sParameter);
        if (digest.Strength() > (strongest ? strongest->Strength() : 0)) strongest = digest;
    }
    return strongest ? Challenge{AuthenticationMethod::Digest, *strongest} : chosen;
}

bool RTSPAuthenticator::HandleAuthorizationResponse(const RTSPResponse& response) {
    const QString sLayer = response.bHTTP ? "HTTP" : "RTSP";
    _log.ShowStatus(sLayer + " authorization request received. Authorizing...");

    if (auto chosen = Choose(response); chosen.method != AuthenticationMethod::None) {
        Challenge& known = ChallengeOf(response.bHTTP ? Layer::HTTP : Layer::RTSP);
        // A count belongs to its nonce: a new nonce starts at one, and the camera's own again goes on counting.
        if (chosen.method == known.method && chosen.digest.nonce == known.digest.nonce) {
            chosen.nc = known.nc;
            chosen.sCnonce = known.sCnonce;
        } else if (chosen.digest.IsSession()) {
            chosen.sCnonce = QString::fromLatin1(Aes::RandomBytes(8).toHex());
        }
        known = chosen;
        const QString sDigest = response.bHTTP ? "digest" : "Digest";
        const QString sScheme = chosen.method == AuthenticationMethod::Basic ? "basic" : sDigest;
        _log.ShowStatus("Responding to " + sLayer + ' ' + sScheme + " authentication request...");
    } else {
        Utility::LogMessageJsonAsync(response.bHTTP ? "Unknown HTTP authentication request:" + response.Text()
                                                    : "Unknown authentication request.");
    }

    _attempt.Refused();  // when the request carried credentials
    if (++_iAuthenticationCount <= kRefusalsMax) {
        _attempt = LogInRefusals::Attempt::Begin(LogInOf());
        if (_attempt.IsValid()) return true;
    }
    _log.ShowStatus("Unable to authenticate the user for " + sLayer +
                    ".  Please make sure you are using the correct credential.");
    return false;
}

void RTSPAuthenticator::ResetCount(bool bDescribed) {
    _iAuthenticationCount = 0;
    const bool bCredentialsSent = !_options.sUserName.isEmpty() && (_rtsp.method != AuthenticationMethod::None ||
                                                                    _http.method != AuthenticationMethod::None);
    if (bDescribed && bCredentialsSent) {
        if (!_attempt.IsValid()) _attempt = LogInRefusals::Attempt::Begin(LogInOf());
        _attempt.Accepted();
    }
    _attempt = {};
}

LogInRefusals::LogIn RTSPAuthenticator::LogInOf() const {
    QUrl url = _options.StreamingUri;
    if (url.host().isEmpty()) url = QUrl("rtsp://" + _options.sHost);
    return LogInRefusals::LogInOf(url, _options.sUserName, _options.sPassword);
}
