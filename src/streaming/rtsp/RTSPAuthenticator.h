#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/DigestAuthenticationHeader.h"
#include "platform/LogInRefusals.h"
#include "streaming/rtsp/RTSPOptions.h"

class DecoderLog;
struct RTSPResponse;

enum class AuthenticationMethod { None = 0, Basic = 1, Digest = 2 };

/// Answers the challenges of a camera's RTSP server and of the HTTP server in front of its tunnel, and tells
/// platform/LogInRefusals.h what became of each request that carried the credentials: the RTSP service refused or
/// accepted them, or the tunnel's HTTP service refused them.
class RTSPAuthenticator {
public:
    enum class Layer { RTSP, HTTP };

    /// Both must outlive the authenticator.
    RTSPAuthenticator(const RTSPOptions& options, DecoderLog& log) : _options(options), _log(log) {}

    /// A new connection begins. Its first request goes without credentials, as the very first did: a nonce met
    /// before may come from a server that has since restarted, and a request built on it would be one more refusal.
    /// Only while a challenge is being answered (the camera closes the connection with each 401, as the tunnel's
    /// HTTP server does) is that challenge answered on the next connection.
    void Connected();
    /// The connection has closed: its requests that have had no answer, such as TEARDOWN, neither count nor clear.
    void Closed();

    /// The "Authorization" line of a request with its line end; empty while none has been asked for, and while the
    /// credentials are held back. `sUri` is the Request-URI as the request line gives it, which a Digest answer
    /// names; `iCSeq` is the request's CSeq, or none for the tunnel's legs.
    QString AuthorizationLine(Layer layer, const QString& sMethod, const QString& sUri,
                              std::optional<std::int64_t> iCSeq = std::nullopt);

    /// Takes the challenge of a 401 answer, and counts it as a refused log-in where its request carried the
    /// credentials. False once they are not to be sent again: the camera has refused them `LogInRefusals::kMax`
    /// times, here or on the host's other services that have not taken them.
    bool HandleAuthorizationResponse(const RTSPResponse& response);
    /// The camera has answered a request with something other than 401. Many cameras answer OPTIONS without looking
    /// at the credentials, so only a media description (`bDescribed`) given for them is their acceptance; a 403,
    /// a 5xx or any other answer neither counts nor clears.
    void Answered(std::optional<std::int64_t> iCSeq, bool bSuccess, bool bDescribed);
    /// Once `HandleAuthorizationResponse` has said false: the service whose credentials are not to be sent again.
    const QString& RefusedService() const { return _sRefusedService; }
    /// A stream has come: the refusals of keep-alives since do not hold back the next connection.
    void ResetCount() { _iAuthenticationCount = 0; }
    /// `told` hears of each request that carries the credentials (true), and when none is under way any longer
    /// (false): each has been answered, other than by a 401 that the next request answers, or its connection has
    /// closed. The camera has counted such a request already, and would count it refused without anyone hearing of it
    /// if the connection were dropped now.
    void OnLogInUnderWay(std::function<void(bool)> told) { _onUnderWay = std::move(told); }

private:
    struct Challenge {
        AuthenticationMethod method = AuthenticationMethod::None;
        DigestAuthenticationHeader digest;
        /// The last count that went with the digest's nonce, and the client nonce of a session form's key.
        std::uint32_t nc = 0;
        QString sCnonce;
    };

    static Challenge Choose(const RTSPResponse& response);
    const LogInRefusals::LogIn& LogInOf(Layer layer);
    LogInRefusals::Attempt TakeAttempt(const RTSPResponse& response);
    Challenge& ChallengeOf(Layer layer) { return layer == Layer::HTTP ? _http : _rtsp; }
    void TellUnderWay(bool bSent = false);

    const RTSPOptions& _options;
    DecoderLog& _log;
    Challenge _rtsp;
    Challenge _http;
    /// 401 answers since the last success: the first may be a challenge to a request without credentials.
    int _iAuthenticationCount = 0;
    /// The last answer was a 401, whose challenge the next request answers, also on a new connection.
    bool _bAnswering = false;
    std::optional<LogInRefusals::LogIn> _rtspLogIn;
    std::optional<LogInRefusals::LogIn> _httpLogIn;
    QString _sRefusedService;
    struct Sent {
        QString sMethod;
        LogInRefusals::Attempt attempt;
    };
    /// The RTSP requests of this connection that carried credentials and have not been answered, by CSeq.
    std::map<std::int64_t, Sent> _attempts;
    /// The tunnel's legs of this connection, when they carried credentials.
    LogInRefusals::Attempt _tunnelAttempt;
    std::function<void(bool)> _onUnderWay;
    bool _bToldUnderWay = false;
};
