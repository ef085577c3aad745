#pragma once

#include <optional>

#include <QTcpSocket>
#include <QTimer>

#include "platform/Async.h"
#include "platform/Error.h"
#include "platform/TcpEnd.h"
#include "streaming/rtsp/Demultiplexer.h"
#include "streaming/rtsp/RTSPSession.h"
#include "streaming/rtsp/TransportStatistics.h"
#include "streaming/rtsp/UDPChannels.h"

/// One attempt at a stream: the sockets of its transport and the session held over them. It never reconnects; it
/// tells its listener how it ended. Destroying it closes every socket.
class RTSPConnection final : private Demultiplexer::Listener, private RTSPSession::Listener {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    /// No call may destroy the connection, and none is made after `Teardown`.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnConnected(const QString& sIPAddress) = 0;
        virtual void OnConnectFailed(const Error& error) = 0;
        /// The camera has closed or broken the connection.
        virtual void OnDisconnected() = 0;
        virtual void OnRestartNeeded() = 0;
        /// The next connection answers the challenge of the tunnel's HTTP server.
        virtual void OnChallengedOverHTTP() = 0;
        virtual void OnAuthenticationFailed() = 0;
        virtual void OnNoAnswer() = 0;
        virtual void OnRefused(const QString& sReason) = 0;
        virtual void OnDescribed(const MediaDescription& description) = 0;
        virtual void OnPacket(PackeType pt, std::span<const std::uint8_t> abPacket, TimePoint arrival) = 0;
        /// While this holds, bytes are left in the socket, which slows the camera down.
        virtual bool IsCongested() const = 0;
    };

    /// The arguments must outlive the connection.
    RTSPConnection(RTSPOptions& options, RTSPAuthenticator& authenticator, DecoderLog& log, Listener& listener);
    ~RTSPConnection() override;

    void Open();
    /// Ends the session, if there is one, and takes nothing in any more. The event is set once the camera has
    /// answered TEARDOWN, or ended the connection, or at once when there was no session.
    AsyncEvent Teardown();
    /// Nothing more is asked and nothing more is shown, but what the camera says of the credentials that went is
    /// still heard: `ended` is set when the camera ends the connection meanwhile. `Teardown` follows.
    void Leave(AsyncEvent ended);

    /// Only the UDP transport has a way back.
    void SendRTCPReport(std::span<const std::uint8_t> report);

    const TransportStatistics& Statistics() const { return _statistics; }

private:
    template <typename Sender, typename Signal>
    void Connect(Sender& sender, Signal signal, void (RTSPConnection::*handler)());

    void OnDataConnected();
    void OnConnectTimeout();
    void OnDataError();
    void ReadData();
    void OnQuiet();
    void EstablishPOSTChannel();
    void OnPostConnected();
    void OnPostError();
    /// The camera has ended `socket`. If it carries the requests, the session hears whether what went last may have
    /// been left unread.
    void TakeEnd(const QTcpSocket& socket);
    QTcpSocket& RequestSocket() { return _options.transportProtocol == TransportProtocol::HTTP ? _post : _data; }
    QString EndPoint() const;

    // Demultiplexer::Listener
    void OnPacket(PackeType pt, std::span<const std::uint8_t> abPacket) override;
    void OnResponse(const RTSPResponse& response) override;
    void OnGetChannelEstablished() override;
    void AddLog(const QString& sEntry) override;
    void LogText(const QString& sText) override;

    // RTSPSession::Listener
    bool Write(const QByteArray& request) override;
    void WriteGetLeg(const QByteArray& request) override;
    QString LocalPort(PackeType pt) const override;
    void OnDescribed(const MediaDescription& description) override { _listener.OnDescribed(description); }
    void OnChannel(PackeType pt, int iChannel) override { _demultiplexer.SetChannel(pt, iChannel); }
    void OnSource(const QString& sHost) override { _udp.value().AllowSource(sHost); }
    void OnRestartNeeded() override { _listener.OnRestartNeeded(); }
    void OnChallengedOverHTTP() override { _listener.OnChallengedOverHTTP(); }
    void OnAuthenticationFailed() override { _listener.OnAuthenticationFailed(); }
    void OnNoAnswer() override { _listener.OnNoAnswer(); }
    void OnRefused(const QString& sReason) override { _listener.OnRefused(sReason); }

    const RTSPOptions& _options;
    DecoderLog& _log;
    Listener& _listener;

    CircularByteBuffer _cbbData;
    Demultiplexer _demultiplexer;
    RTSPSession _session;
    TransportStatistics _statistics;

    QTcpSocket _data;
    QTcpSocket _post;  // the tunnel's second leg
    /// Of the socket that carries the requests. It goes before the sockets, which then close as they would alone.
    TcpEndWatch _requestsEnd;
    std::optional<UDPChannels> _udp;
    QTimer _connectTimer;
    QTimer _congestionTimer;
    QTimer _quietTimer;
    QTimer _postRetryTimer;
    int _iPostTries = 0;
    bool _bConnected = false;
    bool _bPostConnected = false;
    bool _bClosing = false;
    std::optional<std::int64_t> _iTeardownSeq;
    AsyncEvent _tornDown;
    AsyncEvent _ended;  // set once the camera has ended the connection while it closes
};
