#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/DigestAuthenticationHeader.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/rtsp/RTSPOptions.h"

class DecoderLog;
struct RTSPResponse;

enum class AuthenticationMethod { None = 0, Basic = 1, Digest = 2 };

/// Answers the challenges of a camera's RTSP server and of the HTTP server in front of its tunnel, asks
/// platform/logins/LogInRefusals.h before each request carries the credentials, and tells it what became of each: the
/// RTSP service refused or accepted them, or the tunnel's HTTP service did.
class RTSPAuthenticator {
public:
    enum class Layer { RTSP, HTTP };
    using TimePoint = std::chrono::steady_clock::time_point;

    /// Both must outlive the authenticator.
    RTSPAuthenticator(const RTSPOptions& options, DecoderLog& log) : _options(options), _log(log) {}

    /// A new connection begins. Its first request goes without credentials, as the very first did: a nonce met
    /// before may come from a server that has since restarted, and a request built on it would be one more refusal.
    /// Only while a challenge is being answered (the camera closes the connection with each 401, as the tunnel's
    /// HTTP server does) is that challenge answered on the next connection.
    void Connected();
    /// The connection has closed: the credentials of its requests that have had no answer went without a verdict,
    /// and nothing waits for its turn any longer.
    void Closed();
    /// The session of this connection was lost: the camera may have been given another password meanwhile.
    void SessionLost();

    /// What may go with a request now. With `Turn::Go`, `sLine` is the "Authorization" line with its line end, empty
    /// while none has been asked for. With `Turn::Wait` the request is to be held and asked for again: other log-ins
    /// to the account are under way. With `Turn::HeldBack` it is not to be sent, and `hold` says why.
    struct Authorization {
        LogInRefusals::Turn turn = LogInRefusals::Turn::Go;
        QString sLine;
        LogInRefusals::Hold hold = LogInRefusals::Hold::None;
    };
    /// `sUri` is the Request-URI as the request line gives it, which a Digest answer names; `iCSeq` is the request's
    /// CSeq, or none for the tunnel's legs. With `bOverdue`, a keep-alive has waited for its turn as long as its
    /// session can spare, and goes whatever else of the account is on the wire.
    Authorization AuthorizationLine(Layer layer, const QString& sMethod, const QString& sUri,
                                    std::optional<std::int64_t> iCSeq = std::nullopt, bool bOverdue = false);
    /// The request whose authorization line was given could not be written, or the camera ended the connection with
    /// it unread: its credentials reached nobody.
    void NotSent(std::optional<std::int64_t> iCSeq);
    /// The count holds the credentials back: says why, and names the service in `RefusedService`.
    void HoldBack(Layer layer, LogInRefusals::Hold hold);

    /// What a 401 asks of the session.
    enum class Challenged {
        /// Nothing that could be sent would answer it: there is no user name, or no challenge that can be met.
        Unanswerable,
        /// The next request answers the challenge.
        Answer,
        /// It refused nothing: it answers a request of an accepted session with a newer nonce than the one the
        /// request was signed on, as cameras that renew their nonces do. That request is to go again, once.
        Renewed,
        /// It refused a log-in: the credentials were signed on the nonce that it gives again, or they answered the
        /// newer nonce of a 401 before. Sent again they would only be refused again, which a camera that locks
        /// accounts counts: nothing more goes with them on this connection.
        Refused,
        /// It refused a request of an accepted session on the nonce that the session was accepted on: the camera
        /// may refuse the request itself, such as the SETUP of a track that the account may not have, or the
        /// password may have changed. Nothing counts yet: the next DESCRIBE goes as a log-in, whose verdict tells.
        Settle,
    };
    /// Takes the challenge of a 401 answer, and tells the count what became of the credentials of its request: a
    /// refusal where they went as a log-in, or a TEARDOWN's; nothing where the camera only renews its nonce, or
    /// refused the SETUP or PLAY of an accepted session, which the next log-in settles.
    Challenged HandleAuthorizationResponse(const RTSPResponse& response);
    /// The camera has answered a request with something other than 401. A success for credentials that answered a
    /// challenge, or a media description given for them, is their acceptance: the camera judged them, and later
    /// requests of the connection that are signed on that challenge are requests of the session. Many cameras answer
    /// OPTIONS without looking at the credentials, so a success for them after that tells nothing new; a 403, a
    /// 5xx or any other answer neither counts nor clears.
    void Answered(std::optional<std::int64_t> iCSeq, int iStatus, bool bDescribed);
    /// An answer that comes while the connection closes, after TEARDOWN: only what became of the credentials that
    /// went with its request is taken from it, and, with `Challenged::Renewed`, the newer nonce that the request is
    /// to go again with. Anything else that the answer could ask is `Unanswerable` now.
    Challenged AnsweredAfterTeardown(const RTSPResponse& response);
    /// The tunnel's HTTP server has answered its GET leg with "200 OK": it took the credentials, which the POST leg
    /// then carries too.
    void TunnelOpened();
    /// Once the credentials are held back: the log-in that was held back.
    const LogInRefusals::LogIn& HeldLogIn() { return LogInOf(_heldLayer); }
    /// Once the credentials are held back: the service whose refusals hold them back.
    const QString& RefusedService() const { return _sRefusedService; }
    /// Whether a request that opens the stream waits for its turn. Requests of a session that plays may wait too,
    /// but the stream goes on meanwhile, and so do the watches.
    bool IsWaiting() const { return _bWaiting; }
    /// When the oldest log-in of this connection that has had no answer went, if one has; a request of a session that
    /// went as a log-in is one.
    std::optional<TimePoint> LogInSince() const;
    /// The requests of the session that went as log-ins before `due` have had no answer in their time: they went
    /// without a verdict, and are no longer awaited. Says whether no log-in of the connection itself went before.
    bool EndSessionLogInsBefore(TimePoint due);
    /// The log-in of the credentials at the RTSP service or at the tunnel's HTTP server.
    const LogInRefusals::LogIn& LogInOf(Layer layer);
    /// The account and service that a stream's requests at `layer` log in to.
    static LogInRefusals::LogIn LogInOf(const RTSPOptions& options, Layer layer);
    /// `told` hears of each log-in that goes (true), and when none is under way any longer (false): each has been
    /// answered, other than by a 401 that the next request answers, or its connection has closed. The camera has
    /// counted such a log-in already, and would count it refused without anyone hearing of it if the connection
    /// were dropped now.
    void OnLogInUnderWay(std::function<void(bool)> told) { _onUnderWay = std::move(told); }
    /// Whether a request only keeps a session alive.
    static bool IsKeepAlive(const QString& sMethod) { return sMethod == "OPTIONS" || sMethod == "GET_PARAMETER"; }
    /// `told` hears when a request that opens the stream begins to wait for its turn (true) and when none waits any
    /// longer (false).
    void OnWaiting(std::function<void(bool)> told) { _onWaiting = std::move(told); }

private:
    struct Challenge {
        AuthenticationMethod method = AuthenticationMethod::None;
        DigestAuthenticationHeader digest;
        /// The last count that went with the digest's nonce, and the client nonce of a session form's key.
        std::uint32_t nc = 0;
        QString sCnonce;
        /// The camera took credentials signed on it on this connection.
        bool bAccepted = false;
    };
    struct Sent {
        QString sMethod;
        LogInRefusals::Attempt attempt;
        LogInRefusals::Kind kind = LogInRefusals::Kind::LogIn;
        /// The nonce that the credentials were signed on; empty for Basic.
        QString sNonce;
        TimePoint sent;
        /// A request of a session still unanswered when another of its method went, with that one's CSeq.
        std::optional<std::int64_t> iOvertakenBy;

        /// The camera judges its credentials: it is a log-in on its connection, or a request of a session whose
        /// account has turned or is unsettled, which goes as one.
        bool WentAsLogIn() const {
            return kind == LogInRefusals::Kind::LogIn || attempt.WentAs() == LogInRefusals::Kind::LogIn;
        }
    };

    static Challenge Choose(const RTSPResponse& response);
    /// The request that an answer is to: the tunnel's GET leg over `bHTTP`, else the one of `iCSeq`.
    std::optional<Sent> TakeSent(bool bHTTP, std::optional<std::int64_t> iCSeq);
    /// The camera has answered `iCSeq`: what went before it of sessions, and is unanswered, will not be answered.
    void PassOver(std::int64_t iCSeq);
    /// A request of the session that the camera will not answer is no longer on the wire; a keep-alive so left tells
    /// the count that its service leaves them unanswered.
    void LeftUnanswered(Sent& sent);
    /// Ends the attempt of a request that a 401 answered, and says what the 401 asks of the session.
    Challenged Judge(Sent& sent, const Challenge& chosen);
    /// The challenge that the next requests at `layer` answer.
    void Take(Challenge chosen, Layer layer);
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
    /// A log-in met a 401 with a newer nonce than it was signed on, which the next one answered, also on a new
    /// connection.
    bool _bAnsweredRenewal = false;
    /// Requests of the session on this connection met so many 401s with a newer nonce in a row, the last bringing
    /// `sNonce`, and went again with it; an answer other than 401 ends the row.
    struct Renewal {
        int iInARow = 0;
        QString sNonce;
    } _renewed;
    /// A request of the session was refused on an accepted nonce: the next DESCRIBE is a log-in.
    bool _bSettling = false;
    /// The camera refused a log-in on this connection: what goes on it from now on goes without the credentials.
    bool _bRefused = false;
    std::optional<LogInRefusals::LogIn> _rtspLogIn;
    std::optional<LogInRefusals::LogIn> _httpLogIn;
    QString _sRefusedService;
    Layer _heldLayer = Layer::RTSP;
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
