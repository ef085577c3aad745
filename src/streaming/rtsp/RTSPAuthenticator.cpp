#include "streaming/rtsp/RTSPAuthenticator.h"

#include <utility>

#include "core/Reports.h"
#include "core/Strings.h"
#include "platform/Aes.h"
#include "platform/Http.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/RTSPResponse.h"

using LogInRefusals::Turn;

void RTSPAuthenticator::Connected() {
    Closed();
    if (_bAnswering) return;
    _rtsp = {};
    _http = {};
}

void RTSPAuthenticator::Closed() {
    _attempts.clear();
    _tunnelAttempt.reset();
    _bTunnelLogIn = false;
    SetWaiting(false);
    TellUnderWay();
}

void RTSPAuthenticator::TellUnderWay(bool bSent) {
    const bool bUnderWay = !_attempts.empty() || _tunnelAttempt.has_value();
    if ((bSent || bUnderWay != std::exchange(_bToldUnderWay, bUnderWay)) && _onUnderWay) _onUnderWay(bUnderWay);
}

void RTSPAuthenticator::SetWaiting(bool bWaiting) {
    if (bWaiting != std::exchange(_bWaiting, bWaiting) && _onWaiting) _onWaiting(bWaiting);
}

RTSPAuthenticator::Authorization RTSPAuthenticator::AuthorizationLine(Layer layer, const QString& sMethod,
                                                                      const QString& sUri,
                                                                      std::optional<std::int64_t> iCSeq) {
    auto& challenge = ChallengeOf(layer);
    if (_options.sUserName.isEmpty() || challenge.method == AuthenticationMethod::None) return {};

    // The tunnel's two legs are one log-in, which the GET leg's answer settles.
    if (layer == Layer::HTTP && sMethod == "POST") {
        return {Turn::Go, _bTunnelLogIn ? LineFor(challenge, sMethod, sUri) : QString()};
    }
    // TEARDOWN goes as the connection closes, so it cannot wait: without a place of its own among the log-ins under
    // way it goes without the credentials. A password changed on the camera refuses it like any other request, and
    // its answer, heard before the connection goes, counts.
    if (sMethod == "TEARDOWN") {
        auto attempt = LogInRefusals::Attempt::Begin(LogInOf(layer), Scaled(kAnswerTimeout));
        if (!attempt.IsValid() || !iCSeq) return {};
        _attempts[*iCSeq] = {sMethod, std::move(attempt)};
        TellUnderWay(true);
        return {Turn::Go, LineFor(challenge, sMethod, sUri)};
    }

    // A request of the same method still unanswered, such as a keep-alive that the camera leaves unanswered, will
    // not be: it refused nothing, and under way it would hold back the host's other services.
    if (iCSeq) std::erase_if(_attempts, [&](const auto& sent) { return sent.second.sMethod == sMethod; });
    // One whose answer has not come in its time ends without a verdict, and no longer stands among those under way
    // for the host's others; an answer that comes after still counts, since the camera has counted the request.
    auto attempt = LogInRefusals::Attempt::Begin(LogInOf(layer), Scaled(kAnswerTimeout));
    SetWaiting(attempt.Answer() == Turn::Wait);
    if (!attempt.IsValid()) {
        TellUnderWay();
        return {attempt.Answer(), {}};
    }
    Sent sent{sMethod, std::move(attempt)};
    if (iCSeq) {
        _attempts[*iCSeq] = std::move(sent);
    } else {
        _tunnelAttempt = std::move(sent);
        _bTunnelLogIn = true;
    }
    TellUnderWay(true);
    return {Turn::Go, LineFor(challenge, sMethod, sUri)};
}

QString RTSPAuthenticator::LineFor(Challenge& challenge, const QString& sMethod, const QString& sUri) {
    if (challenge.method == AuthenticationMethod::Basic) {
        return "Authorization: " + Http::BasicAuthorization(_options.sUserName, _options.sPassword) + "\r\n";
    }
    // Cameras that check "uri" compare it with the request line, which for SETUP names the track (RFC 2617 3.2.2.5).
    return "Authorization: Digest " +
           challenge.digest.Answer(_options.sUserName, _options.sPassword, ++challenge.nc, sUri, sMethod,
                                   challenge.sCnonce) +
           "\r\n";
}

void RTSPAuthenticator::HoldBack(Layer layer) {
    SetWaiting(false);
    TellUnderWay();
    _sRefusedService = LogInOf(layer).sService;
    const QString sLayer = layer == Layer::HTTP ? "HTTP" : "RTSP";
    _log.ShowStatus("Unable to authenticate the user for " + sLayer +
                    ".  Please make sure you are using the correct credential.");
    _log.ShowStatus(XRUtils::GetString("unable_to_authenticate_the_user_for_").arg(sLayer));
}

RTSPAuthenticator::Challenge RTSPAuthenticator::Choose(const RTSPResponse& response) {
    HttpResponseHead head;
    for (const auto& sValue : response.Headers(u"WWW-Authenticate")) {
        head.headers.emplace_back("WWW-Authenticate", sValue.toUtf8());
    }

    // Basic shows the password to the network, so it is taken only when no Digest challenge can be answered. A
    // challenge without a nonce cannot be answered as the camera means; some cameras send one before a good one.
    const auto rank = [](const DigestAuthenticationHeader& digest) {
        return std::pair(!digest.nonce.isEmpty(), digest.Strength());  // then SHA-256 before MD5
    };
    Challenge chosen;
    std::optional<DigestAuthenticationHeader> strongest;
    for (const auto& [sScheme, sParameter] : head.Challenges()) {
        if (sScheme.toLower() == "basic") chosen.method = AuthenticationMethod::Basic;
        if (sScheme.toLower() != "digest" || sParameter.contains('\r')) continue;
        const auto digest = DigestAuthenticationHeader::Parse(sParameter);
        if (digest.Strength() > 0 && (!strongest || rank(digest) > rank(*strongest))) strongest = digest;
    }
    return strongest ? Challenge{AuthenticationMethod::Digest, *strongest} : chosen;
}

bool RTSPAuthenticator::HandleAuthorizationResponse(const RTSPResponse& response) {
    const Layer layer = response.bHTTP ? Layer::HTTP : Layer::RTSP;
    const QString sLayer = response.bHTTP ? "HTTP" : "RTSP";
    _log.ShowStatus(sLayer + " authorization request received. Authorizing...");

    if (auto chosen = Choose(response); chosen.method != AuthenticationMethod::None) {
        Challenge& known = ChallengeOf(layer);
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

    // While the next request answers the challenge, the log-in is still under way; the count decides whether it
    // may go.
    _bAnswering = true;
    if (auto attempt = TakeAttempt(response); attempt.IsValid()) attempt.Refused();
    if (!_options.sUserName.isEmpty() && ChallengeOf(layer).method != AuthenticationMethod::None) return true;

    // Nothing that could be sent would answer it.
    TellUnderWay();
    _log.ShowStatus("Unable to authenticate the user for " + sLayer +
                    ".  Please make sure you are using the correct credential.");
    return false;
}

void RTSPAuthenticator::Answered(std::optional<std::int64_t> iCSeq, bool bDescribed) {
    _bAnswering = false;
    // A camera that leaves out the CSeq answers in order.
    auto attempt = iCSeq               ? _attempts.extract(*iCSeq)
                   : _attempts.empty() ? decltype(_attempts)::node_type()
                                       : _attempts.extract(_attempts.begin());
    if (bDescribed && !attempt.empty() && attempt.mapped().attempt.IsValid()) attempt.mapped().attempt.Accepted();
    TellUnderWay();
}

void RTSPAuthenticator::AnsweredAfterTeardown(const RTSPResponse& response) {
    if (response.bHTTP) return;
    if (response.iStatus != 401) return Answered(response.NumberHeader(u"CSeq"), false);
    if (auto attempt = TakeAttempt(response); attempt.IsValid()) attempt.Refused();
    TellUnderWay();
}

void RTSPAuthenticator::TunnelOpened() {
    _bAnswering = false;
    if (auto opened = std::exchange(_tunnelAttempt, std::nullopt)) opened->attempt.Accepted();
    TellUnderWay();
}

LogInRefusals::Attempt RTSPAuthenticator::TakeAttempt(const RTSPResponse& response) {
    if (response.bHTTP) {
        auto tunnel = std::exchange(_tunnelAttempt, std::nullopt);
        return tunnel ? std::move(tunnel->attempt) : LogInRefusals::Attempt();
    }
    if (_attempts.empty()) return {};
    // A camera that leaves out the CSeq answers in order.
    const auto iCSeq = response.NumberHeader(u"CSeq");
    auto it = iCSeq ? _attempts.find(*iCSeq) : _attempts.begin();
    if (it == _attempts.end()) return {};
    auto attempt = std::move(it->second.attempt);
    _attempts.erase(it);
    return attempt;
}

const LogInRefusals::LogIn& RTSPAuthenticator::LogInOf(Layer layer) {
    auto& login = layer == Layer::HTTP ? _httpLogIn : _rtspLogIn;
    if (!login) {
        // The RTSP server of the stream's address, or the HTTP server in front of the tunnel, on the port connected to.
        QUrl service = _options.StreamingUri;
        if (service.host().isEmpty()) service = QUrl("rtsp://" + _options.sHost);
        if (_options.iOverwritePort >= 0) service.setPort(_options.iOverwritePort);
        if (layer == Layer::HTTP) {
            service.setScheme("http");
            service.setPort(_options.iPort > 0 ? _options.iPort : -1);
        }
        login = LogInRefusals::LogInOf(service, _options.sUserName, _options.sPassword);
    }
    return *login;
}
