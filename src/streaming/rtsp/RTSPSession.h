#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QTimer>

#include "streaming/rtp/PackeType.h"
#include "streaming/rtsp/RTSPAuthenticator.h"
#include "streaming/rtsp/RTSPOptions.h"

class DecoderLog;
struct MediaDescription;
struct RTSPResponse;

/// The RTSP dialogue of one connection: DESCRIBE, SETUP and PLAY, keep-alive and TEARDOWN. It is given answers and
/// gives requests; the sockets are its listener's.
class RTSPSession {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    /// No call may destroy the session.
    class Listener {
    public:
        virtual ~Listener() = default;
        /// One whole request, encoded for the transport. False when it could not go.
        virtual bool Write(const QByteArray& request) = 0;
        /// The tunnel's GET leg, for the connection that receives.
        virtual void WriteGetLeg(const QByteArray& request) = 0;
        /// The local port on which datagrams of that kind are expected.
        virtual QString LocalPort(PackeType pt) const = 0;
        virtual void OnDescribed(const MediaDescription& description) = 0;
        /// The camera has named the interleaved channel of a kind of packet.
        virtual void OnChannel(PackeType pt, int iChannel) = 0;
        /// The camera has named the host from which its datagrams will come.
        virtual void OnSource(const QString& sHost) = 0;
        /// Only a new connection can help: it is to use what has been learnt.
        virtual void OnRestartNeeded() = 0;
        /// The tunnel's HTTP server has challenged the credentials, and closes the connection with each 401: the next
        /// connection answers the challenge.
        virtual void OnChallengedOverHTTP() = 0;
        /// The credentials are held back: the camera has refused them, and the account has had its refusals.
        virtual void OnAuthenticationFailed() = 0;
        /// The credentials are held back for a while: log-ins with them got no verdict. Nothing is asked meanwhile.
        virtual void OnNoAnswer() = 0;
        /// The video cannot be set up or played, for the reason given: the camera refused it, or its description
        /// leaves nothing that could be set up.
        virtual void OnRefused(const QString& sReason) = 0;
    };

    /// The arguments must outlive the session.
    RTSPSession(RTSPOptions& options, RTSPAuthenticator& authenticator, DecoderLog& log, Listener& listener);

    /// Sends the tunnel's GET leg, which makes a new cookie for the POST leg that follows.
    void OpenTunnel();
    /// The tunnel's GET leg has its "200 OK".
    void TunnelOpened();
    /// The opening request of the tunnel's POST leg.
    QByteArray GetHTTPPostRequest();

    /// Sends the first DESCRIBE.
    void Start();
    /// Reacts to one answer. Never throws.
    void ProcessRTSPResponse(const RTSPResponse& response);
    /// To be called as packets arrive: sends OPTIONS when the session is about to expire.
    void KeepAlive(TimePoint now);
    /// Nothing more is asked of the camera; what it answers goes to `AnsweredAfterTeardown`.
    void Leave();
    /// Sends TEARDOWN if there is a session, and gives its CSeq; nothing that waits for its turn goes any more.
    std::optional<std::int64_t> Teardown();
    /// An answer that comes after TEARDOWN, or after the stream was left while a log-in was on its way, as the
    /// connection closes: only what became of the credentials counts, and a session that it made.
    /// Gives the CSeq with which TEARDOWN went again, once, where the camera answered it with a newer nonce.
    std::optional<std::int64_t> AnsweredAfterTeardown(const RTSPResponse& response);
    /// The camera has ended the connection, and may not have read what went last. Where its last answer was a 401,
    /// what went after it reached nobody: a camera that closes the connection with each 401 may close it before the
    /// answer to the 401 comes, or with it unread. Other requests still count, as the camera may have read them
    /// first: one whose password changes drops its sessions so.
    void LeftUnread();

private:
    /// Notes each answer, before it is acted on.
    void Heard(const RTSPResponse& response);
    void Classify(const RTSPResponse& response);
    void OnOptionsAnswer(const RTSPResponse& response);
    void OnUnauthorized(const RTSPResponse& response);
    void OnDescription(const RTSPResponse& response);
    void OnSetupAnswer(const RTSPResponse& response);
    void Refuse(const QString& sStatusLine, std::int64_t iCSeq);
    /// The DESCRIBE that settles a refused request of the session has been answered: with the description when
    /// `bAccepted`.
    void Settled(bool bAccepted);
    bool ReadGrantedPair(const QString& sTransport, int iCSeq);
    void ReadSessionHeader(const QString& sValue);

    void Describe(bool bRepeat);
    QString TransportHeader(PackeType rtp, PackeType rtcp) const;
    void SetUpAudio();
    void Play();
    /// Gives the request's CSeq. With `bFirst` it goes ahead of what waits for its turn.
    std::int64_t SendRTSPCommand(const QString& sMethod, const QString& sAddress, const QStringList& headers,
                                 bool bFirst = false);
    /// Sends a request again, whose credentials met a nonce that the camera has renewed since.
    void SendAgain(std::int64_t iCSeq);

    /// A request on its way out, and what writes it once its authorization line is known.
    struct Outgoing {
        RTSPAuthenticator::Layer layer;
        QString sMethod;
        QString sTarget;
        std::optional<std::int64_t> iCSeq;
        std::function<void(const QString& sAuthorization)> write;
        std::optional<TimePoint> waitingSince;  ///< since it was first told to wait for its turn
    };
    void Send(Outgoing request, bool bFirst = false);
    /// Sends what may go, in order, until a request has to wait for its turn to carry the credentials.
    void Flush();
    QString SessionHeader() const { return "Session: " + _sSession; }
    bool IsUDP() const { return _options.transportProtocol == TransportProtocol::UDP; }

    RTSPOptions& _options;
    RTSPAuthenticator& _authenticator;
    DecoderLog& _log;
    Listener& _listener;

    QString _sguidRTSPxsessioncookie;
    std::int64_t _icSeq = 0;  // of the next request
    std::int64_t _iDescribeSeq = -1;
    std::int64_t _iVideoSetupSeq = -1;
    std::int64_t _iAudioSetupSeq = -1;
    std::int64_t _iPlaySeq = -1;
    std::int64_t _iTeardownSeq = -1;
    /// While a request of the session that the camera refused is settled: the DESCRIBE that settles it, the refused
    /// request, and the status line of its refusal.
    std::int64_t _iSettleSeq = -1;
    std::int64_t _iSettledSeq = -1;
    QString _sSettledStatus;
    bool _bTornDownAgain = false;
    QString _sMethodLast;
    bool _bRepeatedAfter551 = false;
    /// The credentials were refused or held back: the session is kept alive no longer, only ended.
    bool _bRefused = false;

    std::deque<Outgoing> _outbox;
    /// What the requests still unanswered were, by CSeq, so that one can go again.
    struct Request {
        QString sMethod;
        QString sAddress;
        QStringList headers;
    };
    std::map<std::int64_t, Request> _unanswered;
    /// The camera's last answer was a 401; the requests written since, by CSeq.
    bool _bChallengedLast = false;
    std::vector<std::int64_t> _writtenSinceChallenge;
    QTimer _turnTimer;  // asks again for the turn of the first request in the outbox

    QString _sPlayPath;
    QString _sAudioControlURL;
    QTimer _playTimer;

    QString _sSession;
    std::chrono::seconds _sessionTimeout;
    TimePoint _dtSessionRefresh;
};
