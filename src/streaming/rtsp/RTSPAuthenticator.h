#pragma once

#include <chrono>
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

/// Answers the challenges of a camera's RTSP server and of the HTTP server in front of its tunnel, asks
/// platform/LogInRefusals.h before each request carries the credentials, and tells it what became of each: the RTSP
/// service refused or accepted them, or the tunnel's HTTP service did.
class RTSPAuthenticator {
public:
    enum class Layer { RTSP, HTTP };

    /// How long a request that carries the credentials counts as under way without an answer: the silence after which
    /// the connection is given up on.
    static constexpr std::chrono::milliseconds kAnswerTimeout{10'000};

    /// Both must outlive the authenticator.
    RTSPAuthenticator(const RTSPOptions& options, DecoderLog& log) : _options(options), _log(log) {}

    /// A new connection begins. Its first request goes without credentials, as the very first did: a nonce met
    /// before may come from a server that has since restarted, and a request built on it would be one more refusal.
    /// Only while a challenge is being answered (the camera closes the connection with each 401, as the tunnel's
    /// HTTP server does) is that challenge answered on the next connection.
    void Connected();
    /// The connection has closed: its requests that have had no answer, such as TEARDOWN, neither count nor clear,
    /// and nothing waits for its turn any longer.
    void Closed();

    /// What may go with a request now. With `Turn::Go`, `sLine` is the "Authorization" line with its line end, empty
    /// while none has been asked for. With `Turn::Wait` the request is to be held and asked for again: other log-ins
    /// to the account are under way. With `Turn::HeldBack` it is not to be sent: `HoldBack` ends the stream.
    struct Authorization {
        LogInRefusals::Turn turn = LogInRefusals::Turn::Go;
        QString sLine;
    };
    /// `sUri` is the Request-URI as the request line gives it, which a Digest answer names; `iCSeq` is the request's
    /// CSeq, or none for the tunnel's legs.
    Authorization AuthorizationLine(Layer layer, const QString& sMethod, const QString& sUri,
                                    std::optional<std::int64_t> iCSeq = std::nullopt);
    /// The count holds the credentials back: says so, and names the service in `RefusedService`.
    void HoldBack(Layer layer);

    /// Takes the challenge of a 401 answer, and counts it as a refused log-in where its request carried the
    /// credentials. False when no request could answer it: there is no user name, or no challenge that can be met.
    bool HandleAuthorizationResponse(const RTSPResponse& response);
    /// The camera has answered a request with something other than 401. Many cameras answer OPTIONS without looking
    /// at the credentials, so only a media description (`bDescribed`) given for them is their acceptance; a 403,
    /// a 5xx or any other answer neither counts nor clears.
    void Answered(std::optional<std::int64_t> iCSeq, bool bDescribed);
    /// An answer that comes while the connection closes, after TEARDOWN: only what became of the credentials that
    /// went with its request is taken from it.
    void AnsweredAfterTeardown(const RTSPResponse& response);
    /// The tunnel's HTTP server has answered its GET leg with "200 OK": it took the credentials, which the POST leg
    /// then carries too.
    void TunnelOpened();
    /// Once the credentials are held back: the service whose refusals hold them back.
    const QString& RefusedService() const { return _sRefusedService; }
    /// Whether a request waits for its turn.
    bool IsWaiting() const { return _bWaiting; }
    /// `told` hears of each request that carries the credentials (true), and when none is under way any longer
    /// (false): each has been answered, other than by a 401 that the next request answers, or its connection has
    /// closed. The camera has counted such a request already, and would count it refused without anyone hearing of it
    /// if the connection were dropped now.
    void OnLogInUnderWay(std::function<void(bool)> told) { _onUnderWay = std::move(told); }
    /// `told` hears when a request begins to wait for its turn (true) and when none waits any longer (false).
    void OnWaiting(std::function<void(bool)> told) { _onWaiting = std::move(told); }

private:
    struct Challenge {
        AuthenticationMethod method = AuthenticationMethod::None;
        DigestAuthenticationHeader digest;
        /// The last count that went with the digest's nonce, and the client nonce of a session form's key.
        std::uint32_t nc = 0;
        QString sCnonce;
    };
    struct Sent {
        QString sMethod;
        LogInRefusals::Attempt attempt;
    };

    static Challenge Choose(const RTSPResponse& response);
    const LogInRefusals::LogIn& LogInOf(Layer layer);
    LogInRefusals::Attempt TakeAttempt(const RTSPResponse& response);
    Challenge& ChallengeOf(Layer layer) { return layer == Layer::HTTP ? _http : _rtsp; }
    QString LineFor(Challenge& challenge, const QString& sMethod, const QString& sUri);
    void SetWaiting(bool bWaiting);
    void TellUnderWay(bool bSent = false);

    const RTSPOptions& _options;
    DecoderLog& _log;
    Challenge _rtsp;
    Challenge _http;
    /// The last answer was a 401, whose challenge the next request answers, also on a new connection.
    bool _bAnswering = false;
    std::optional<LogInRefusals::LogIn> _rtspLogIn;
    std::optional<LogInRefusals::LogIn> _httpLogIn;
    QString _sRefusedService;
    /// The RTSP requests of this connection that carried credentials and have not been answered, by CSeq.
    std::map<std::int64_t, Sent> _attempts;
    /// The tunnel's GET leg of this connection, while it carries credentials and has had no answer.
    std::optional<Sent> _tunnelAttempt;
    /// The GET leg of this connection carried credentials, so the POST leg carries them too.
    bool _bTunnelLogIn = false;
    bool _bWaiting = false;
    std::function<void(bool)> _onUnderWay;
    std::function<void(bool)> _onWaiting;
    bool _bToldUnderWay = false;
};
