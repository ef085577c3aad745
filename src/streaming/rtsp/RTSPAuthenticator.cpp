#include "streaming/rtsp/RTSPAuthenticator.h"

#include <algorithm>
#include <utility>

#include "core/Reports.h"
#include "core/Strings.h"
#include "platform/Aes.h"
#include "platform/Http.h"
#include "platform/HttpAuthentication.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/RTSPResponse.h"

using LogInRefusals::Turn;

using LogInRefusals::Hold;
using LogInRefusals::Kind;

namespace {

/// How many 401s in a row that bring a newer nonce a request of a session goes again after. A camera with one nonce
/// for all its clients renews it whenever a keep-alive signed on it comes once it has had its while: a request signed
/// on a nonce that others renewed meets the one they hold, which it renews itself as it goes again with it.
constexpr int kRenewalsInARow = 2;

}  // namespace

void RTSPAuthenticator::Connected() {
    Closed();
    _bRefused = false;
    _renewed = {};
    if (_bAnswering) {
        // The challenge goes on, but what this connection sends on it is judged anew.
        _rtsp.bAccepted = false;
        _http.bAccepted = false;
        return;
    }
    _rtsp = {};
    _http = {};
    _bAnsweredRenewal = false;
}

void RTSPAuthenticator::Closed() {
    // The credentials went, and the camera has counted them; what it thought of them will not be heard.
    for (auto& [iCSeq, sent] : _attempts) sent.attempt.Unanswered();
    _attempts.clear();
    if (_tunnelAttempt) _tunnelAttempt->attempt.Unanswered();
    _tunnelAttempt.reset();
    _bTunnelLogIn = false;
    SetWaiting(false);
    TellUnderWay();
}

void RTSPAuthenticator::SessionLost() {
    if (_options.sUserName.isEmpty()) return;
    if (_rtsp.bAccepted) LogInRefusals::Doubt(LogInOf(Layer::RTSP));
    if (_http.bAccepted) LogInRefusals::Doubt(LogInOf(Layer::HTTP));
}

std::optional<RTSPAuthenticator::TimePoint> RTSPAuthenticator::LogInSince() const {
    std::optional<TimePoint> since;
    const auto note = [&](const Sent& sent) {
        if (sent.WentAsLogIn() && (!since || sent.sent < *since)) since = sent.sent;
    };
    for (const auto& [iCSeq, sent] : _attempts) note(sent);
    if (_tunnelAttempt) note(*_tunnelAttempt);
    return since;
}

bool RTSPAuthenticator::EndSessionLogInsBefore(TimePoint due) {
    bool bOwn = _tunnelAttempt && _tunnelAttempt->sent <= due;
    for (auto it = _attempts.begin(); it != _attempts.end();) {
        Sent& sent = it->second;
        if (!sent.WentAsLogIn() || sent.sent > due || sent.kind == Kind::LogIn) {
            bOwn = bOwn || (sent.kind == Kind::LogIn && sent.sent <= due);
            ++it;
            continue;
        }
        sent.attempt.Unanswered();
        it = _attempts.erase(it);
    }
    TellUnderWay();
    return !bOwn;
}

void RTSPAuthenticator::TellUnderWay(bool bSent) {
    const bool bUnderWay = LogInSince().has_value();
    // A log-in sent while another is under way is told too, so that its time is reckoned; what was told is noted
    // either way, so that the end of the last is never missed.
    const bool bChanged = bUnderWay != std::exchange(_bToldUnderWay, bUnderWay);
    if ((bSent || bChanged) && _onUnderWay) _onUnderWay(bUnderWay);
}

void RTSPAuthenticator::SetWaiting(bool bWaiting) {
    if (bWaiting != std::exchange(_bWaiting, bWaiting) && _onWaiting) _onWaiting(bWaiting);
}

RTSPAuthenticator::Authorization RTSPAuthenticator::AuthorizationLine(Layer layer, const QString& sMethod,
                                                                      const QString& sUri,
                                                                      std::optional<std::int64_t> iCSeq,
                                                                      bool bOverdue) {
    auto& challenge = ChallengeOf(layer);
    if (_options.sUserName.isEmpty() || challenge.method == AuthenticationMethod::None) return {};
    // Sent again, refused credentials would only be refused again; a TEARDOWN goes without them.
    if (_bRefused) return {Turn::HeldBack, {}, Hold::Refused};

    // The tunnel's two legs are one log-in, which the GET leg's answer settles.
    if (layer == Layer::HTTP && sMethod == "POST") {
        return {Turn::Go, _bTunnelLogIn ? LineFor(challenge, sMethod, sUri) : QString()};
    }
    // Once the camera has taken credentials signed on this challenge, the requests that follow on the connection are
    // those of its session; until then, each is a log-in that the camera judges.
    const bool bSettles = _bSettling && sMethod == "DESCRIBE";
    const Kind kind = !challenge.bAccepted || bSettles ? Kind::LogIn
                      : sMethod == "TEARDOWN"          ? Kind::Teardown
                      : IsKeepAlive(sMethod)           ? Kind::KeepAlive
                                                       : Kind::Session;

    // A log-in of the same method still unanswered will not be: its credentials went without a verdict. A request of a
    // session so left tells nothing of them; but a camera that has stalled may still refuse it, which counts, so it
    // waits for its answer until the request after this one goes too. Left so long, the camera does not answer them.
    // Keep-alives of either method are one: a camera that answers OPTIONS but never GET_PARAMETER leaves the one that
    // follows it on the wire.
    if (iCSeq) {
        for (auto it = _attempts.begin(); it != _attempts.end();) {
            Sent& earlier = it->second;
            const bool bSame = earlier.sMethod == sMethod || (IsKeepAlive(sMethod) && IsKeepAlive(earlier.sMethod));
            if (!bSame) {
                ++it;
                continue;
            }
            if (earlier.kind == Kind::LogIn) {
                earlier.attempt.Unanswered();
            } else {
                if (!earlier.iOvertakenBy) earlier.iOvertakenBy = *iCSeq;
                if (*earlier.iOvertakenBy == *iCSeq) {
                    ++it;
                    continue;
                }
                LeftUnanswered(earlier);
            }
            it = _attempts.erase(it);
        }
    }
    auto attempt = LogInRefusals::Attempt::Begin(LogInOf(layer), Scaled(LogInRefusals::kLogInTimeout), kind, bOverdue);
    // Nothing has been asked of the camera while a request that opens the stream waits.
    if (layer == Layer::HTTP || sMethod == "DESCRIBE") SetWaiting(attempt.Answer() == Turn::Wait);
    // A TEARDOWN that goes without the credentials is given no attempt.
    if (!attempt.IsValid()) {
        TellUnderWay();
        const auto hold = attempt.Answer() == Turn::HeldBack ? LogInRefusals::HoldOf(LogInOf(layer)) : Hold::None;
        return {attempt.Answer(), {}, hold};
    }
    Sent record{sMethod, std::move(attempt), kind, challenge.digest.nonce, std::chrono::steady_clock::now()};
    const bool bLogIn = record.WentAsLogIn();
    if (iCSeq) {
        _attempts[*iCSeq] = std::move(record);
    } else {
        _tunnelAttempt = std::move(record);
        _bTunnelLogIn = true;
    }
    if (bSettles) _bSettling = false;
    TellUnderWay(bLogIn);
    return {Turn::Go, LineFor(challenge, sMethod, sUri)};
}

void RTSPAuthenticator::NotSent(std::optional<std::int64_t> iCSeq) {
    auto unsent = iCSeq ? _attempts.extract(*iCSeq) : decltype(_attempts)::node_type();
    if (!unsent.empty()) unsent.mapped().attempt.Dropped();
    TellUnderWay();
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

void RTSPAuthenticator::HoldBack(Layer layer, Hold hold) {
    SetWaiting(false);
    TellUnderWay();
    _heldLayer = layer;
    if (hold == Hold::Unanswered) {
        // Log-ins that got no verdict hold it back for a while, not a refusal: the camera may only have stalled.
        _log.ShowStatus(XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_"));
        return;
    }
    _sRefusedService = LogInOf(layer).sService;
    const QString sLayer = layer == Layer::HTTP ? "HTTP" : "RTSP";
    _log.ShowStatus("Unable to authenticate the user for " + sLayer +
                    ".  Please make sure you are using the correct credential.");
    // What the view keeps saying is what every other path held back by a refusal says.
    _log.ShowStatus(XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
}

RTSPAuthenticator::Challenge RTSPAuthenticator::Choose(const RTSPResponse& response) {
    HttpResponseHead head;
    for (const auto& sValue : response.Headers(u"WWW-Authenticate")) {
        head.headers.emplace_back("WWW-Authenticate", sValue.toUtf8());
    }

    // Basic shows the password to the network, so it is taken only when no Digest challenge can be answered.
    if (auto strongest = HttpAuthentication::StrongestDigest(head)) {
        return {AuthenticationMethod::Digest, std::move(*strongest)};
    }
    const bool bBasic = std::ranges::any_of(
        head.Challenges(), [](const HttpChallenge& each) { return each.sScheme.toLower() == "basic"; });
    return {bBasic ? AuthenticationMethod::Basic : AuthenticationMethod::None};
}

RTSPAuthenticator::Challenged RTSPAuthenticator::HandleAuthorizationResponse(const RTSPResponse& response) {
    const Layer layer = response.bHTTP ? Layer::HTTP : Layer::RTSP;
    const QString sLayer = response.bHTTP ? "HTTP" : "RTSP";
    _log.ShowStatus(sLayer + " authorization request received. Authorizing...");

    auto chosen = Choose(response);
    auto sent = TakeSent(response.bHTTP, response.NumberHeader(u"CSeq"));
    const auto judged = sent ? Judge(*sent, chosen) : Challenged::Answer;
    TellUnderWay();
    if (chosen.method != AuthenticationMethod::None) {
        Take(chosen, layer);
        const QString sDigest = response.bHTTP ? "digest" : "Digest";
        const QString sScheme = chosen.method == AuthenticationMethod::Basic ? "basic" : sDigest;
        _log.ShowStatus("Responding to " + sLayer + ' ' + sScheme + " authentication request...");
    } else {
        Utility::LogMessageJsonAsync(response.bHTTP ? "Unknown HTTP authentication request:" + response.Text()
                                                    : "Unknown authentication request.");
    }

    // While the next request answers the challenge, the log-in is still under way; the count decides whether it
    // may go.
    if (judged == Challenged::Refused) _bRefused = true;
    _bAnswering = !_bRefused;
    if (_bRefused) return judged;
    if (!_options.sUserName.isEmpty() && ChallengeOf(layer).method != AuthenticationMethod::None) return judged;

    // Nothing that could be sent would answer it.
    _log.ShowStatus("Unable to authenticate the user for " + sLayer +
                    ".  Please make sure you are using the correct credential.");
    return Challenged::Unanswerable;
}

void RTSPAuthenticator::Take(Challenge chosen, Layer layer) {
    Challenge& known = ChallengeOf(layer);
    // A count belongs to its nonce: a new nonce starts at one, and the camera's own again goes on counting.
    if (chosen.method == known.method && chosen.digest.nonce == known.digest.nonce) {
        chosen.nc = known.nc;
        chosen.sCnonce = known.sCnonce;
    } else if (chosen.digest.IsSession()) {
        chosen.sCnonce = QString::fromLatin1(Aes::RandomBytes(8).toHex());
    }
    known = chosen;
}

RTSPAuthenticator::Challenged RTSPAuthenticator::Judge(Sent& sent, const Challenge& chosen) {
    // Some cameras answer a request of a session on a nonce that they have since renewed with 401 and the new nonce,
    // calling it stale or not. Credentials that answered the challenge of the previous 401 have had their verdict,
    // whatever nonce comes with it; so have those signed on the nonce that the camera gives again.
    const bool bNewNonce =
        chosen.method == AuthenticationMethod::Digest && !sent.sNonce.isEmpty() && chosen.digest.nonce != sent.sNonce;
    // A request of the session goes again with the newer nonce, and again while the camera only goes on renewing;
    // met with a newer one beyond that, its credentials were judged. Requests that met the same renewal are one row.
    const bool bOfSession = sent.kind != Kind::LogIn || _renewed.iInARow > 0;
    const bool bFurther = chosen.digest.nonce != _renewed.sNonce;
    if (bNewNonce && bOfSession && (!bFurther || _renewed.iInARow < kRenewalsInARow)) {
        sent.attempt.Dropped();
        if (bFurther) _renewed = {_renewed.iInARow + 1, chosen.digest.nonce};
        return Challenged::Renewed;
    }
    const bool bLogIn = sent.WentAsLogIn();
    // A log-in may have been signed on a nonce that the camera renewed before it came, as a camera with one nonce for
    // all its clients does whenever one of them renews it: the camera did not judge it, and it counts nothing. Were
    // it counted, a service that had accepted would turn the account, as a changed password does.
    if (bLogIn && bNewNonce && _renewed.iInARow == 0 && !std::exchange(_bAnsweredRenewal, true)) {
        sent.attempt.Dropped();
        return Challenged::Answer;
    }
    // A camera may refuse the SETUP of a track that the account may not have, or its PLAY, on the nonce that it took.
    // Whether it refused the request or the password, a log-in tells, one at a time: one refused keeps the others
    // from counting more.
    if (!bLogIn && (sent.sMethod == "SETUP" || sent.sMethod == "PLAY")) {
        sent.attempt.Dropped();
        LogInRefusals::Doubt(LogInOf(Layer::RTSP));
        _bSettling = true;
        return Challenged::Settle;
    }
    sent.attempt.Refused();
    return bLogIn ? Challenged::Refused : Challenged::Answer;
}

void RTSPAuthenticator::Answered(std::optional<std::int64_t> iCSeq, int iStatus, bool bDescribed) {
    _bAnswering = false;
    _bAnsweredRenewal = false;
    _renewed = {};
    if (auto answered = TakeSent(false, iCSeq)) {
        Sent& sent = *answered;
        const bool bSuccess = iStatus >= 200 && iStatus < 300;
        if (bSuccess && (bDescribed || sent.kind == Kind::LogIn)) {
            sent.attempt.Accepted();
            if (sent.sNonce == _rtsp.digest.nonce) _rtsp.bAccepted = true;
        } else if (bSuccess) {
            sent.attempt.Answered();
        } else {
            sent.attempt.Dropped();
        }
    }
    TellUnderWay();
}

RTSPAuthenticator::Challenged RTSPAuthenticator::AnsweredAfterTeardown(const RTSPResponse& response) {
    if (response.iStatus != 401) {
        if (!response.bHTTP) Answered(response.NumberHeader(u"CSeq"), response.iStatus, false);
        return Challenged::Unanswerable;
    }
    auto sent = TakeSent(response.bHTTP, response.NumberHeader(u"CSeq"));
    if (!sent) return Challenged::Unanswerable;
    const auto chosen = Choose(response);
    const auto judged = Judge(*sent, chosen);
    TellUnderWay();
    // The session ends only once its TEARDOWN has been taken, which a camera that renews its nonce as the session
    // ends does on the new one.
    if (judged == Challenged::Renewed && !response.bHTTP) Take(chosen, Layer::RTSP);
    return judged;
}

void RTSPAuthenticator::TunnelOpened() {
    _bAnswering = false;
    _bAnsweredRenewal = false;
    _http.bAccepted = true;
    if (auto opened = std::exchange(_tunnelAttempt, std::nullopt)) opened->attempt.Accepted();
    TellUnderWay();
}

std::optional<RTSPAuthenticator::Sent> RTSPAuthenticator::TakeSent(bool bHTTP, std::optional<std::int64_t> iCSeq) {
    if (bHTTP) return std::exchange(_tunnelAttempt, std::nullopt);
    // A camera that leaves out the CSeq answers in order.
    auto taken = iCSeq               ? _attempts.extract(*iCSeq)
                 : _attempts.empty() ? decltype(_attempts)::node_type()
                                     : _attempts.extract(_attempts.begin());
    if (iCSeq) PassOver(*iCSeq);
    if (taken.empty()) return std::nullopt;
    if (IsKeepAlive(taken.mapped().sMethod))
        LogInRefusals::KeepAliveAnswered(LogInOf(Layer::RTSP), taken.mapped().sMethod);
    return std::move(taken.mapped());
}

void RTSPAuthenticator::PassOver(std::int64_t iCSeq) {
    // A camera answers the requests of a connection in order: a request of a session that went before an answered one
    // and is still unanswered never will be, such as the SETUP of a track that the camera does not send. It is no
    // longer on the wire.
    for (auto it = _attempts.begin(); it != _attempts.end() && it->first < iCSeq;) {
        Sent& earlier = it->second;
        if (earlier.kind == Kind::LogIn) {
            ++it;
            continue;
        }
        LeftUnanswered(earlier);
        it = _attempts.erase(it);
    }
}

void RTSPAuthenticator::LeftUnanswered(Sent& sent) {
    if (IsKeepAlive(sent.sMethod)) LogInRefusals::KeepAliveUnanswered(LogInOf(Layer::RTSP), sent.sMethod);
    sent.attempt.Dropped();
}

const LogInRefusals::LogIn& RTSPAuthenticator::LogInOf(Layer layer) {
    auto& login = layer == Layer::HTTP ? _httpLogIn : _rtspLogIn;
    if (!login) login = LogInOf(_options, layer);
    return *login;
}

LogInRefusals::LogIn RTSPAuthenticator::LogInOf(const RTSPOptions& options, Layer layer) {
    // The RTSP server of the stream's address, or the HTTP server in front of the tunnel, on the port connected to.
    QUrl service = options.StreamingUri;
    if (service.host().isEmpty()) service = QUrl("rtsp://" + options.sHost);
    if (options.iOverwritePort >= 0) service.setPort(options.iOverwritePort);
    if (layer == Layer::HTTP) {
        service.setScheme("http");
        service.setPort(options.iPort > 0 ? options.iPort : -1);
    }
    return LogInRefusals::LogInOf(service, options.sUserName, options.sPassword);
}
