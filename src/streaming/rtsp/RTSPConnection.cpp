/*
 * Carries one streaming session over its sockets. Bytes read from the data socket go through a
 * ring buffer into the demultiplexer, which hands packets and answers back here, to be passed on
 * to the listener and the session. Requests go the other way, from the session through `Write` to
 * the socket that carries them: the POST leg for HTTP, the data socket otherwise. The session
 * starts once that socket is connected, so with HTTP the GET leg has to be opened and answered
 * first. Once `Leave` or `Teardown` has set the closing flag, packets are dropped and answers
 * serve only to settle the end.
 */
#include "streaming/rtsp/RTSPConnection.h"

#include <sys/socket.h>

#include <QNetworkProxy>

#include "core/Log.h"
#include "platform/TcpConnection.h"
#include "streaming/rtsp/DecoderLog.h"

namespace {

// Bounds the sockets' own read buffers as well as the ring buffer. With an unlimited socket buffer
// Qt would go on reading during a congestion pause, and the camera would never be slowed down.
constexpr int kReceiveBufferSize = 262'144;
/// More than this unsent means that the camera has stopped reading requests.
constexpr qint64 kUnsentMax = 262'144;
// The first attempt counts too: an error after try 1 or 2 is followed by another try, one after
// try 3 is final.
constexpr int kPostTries = 3;
constexpr int kLowDelayService = 0x10;  // IPTOS_LOWDELAY

constexpr auto kConnectTimeout = 5000ms;
constexpr auto kPostRetryPause = 10ms;
constexpr auto kCongestionPause = 10ms;
/// How long the rest of an answer may take before its declared length is doubted.
constexpr auto kQuietTime = 1000ms;

/// Whether the other end has closed its side of the connection, though what it sent before may not all be read yet.
bool HasEnded(const QTcpSocket& socket) {
    // Bytes that Qt has already buffered are invisible to `recv`, so they are asked for first.
    if (socket.bytesAvailable() > 0) return false;
    char cByte = 0;
    // Zero means an orderly close; with nothing to read the result is -1, with data it is 1. The
    // peeked byte stays in place for the socket, and the call never blocks.
    return ::recv(static_cast<int>(socket.socketDescriptor()), &cByte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace

// The demultiplexer and the session receive `*this` before the sockets and timers exist, so their
// constructors must not call back.
RTSPConnection::RTSPConnection(RTSPOptions& options, RTSPAuthenticator& authenticator, DecoderLog& log,
                               Listener& listener)
    : _options(options),
      _log(log),
      _listener(listener),
      _cbbData(kReceiveBufferSize),
      _demultiplexer(*this, options.transportProtocol == TransportProtocol::HTTP),
      _session(options, authenticator, log, *this) {
    for (auto* socket : {&_data, &_post}) {
        // Otherwise the sockets would follow the application's proxy settings.
        socket->setProxy(QNetworkProxy::NoProxy);
        socket->setReadBufferSize(kReceiveBufferSize);
    }
    for (auto* timer : {&_connectTimer, &_congestionTimer, &_quietTimer, &_postRetryTimer}) timer->setSingleShot(true);

    Connect(_data, &QTcpSocket::connected, &RTSPConnection::OnDataConnected);
    Connect(_data, &QTcpSocket::errorOccurred, &RTSPConnection::OnDataError);
    Connect(_data, &QTcpSocket::readyRead, &RTSPConnection::ReadData);
    Connect(_post, &QTcpSocket::connected, &RTSPConnection::OnPostConnected);
    Connect(_post, &QTcpSocket::errorOccurred, &RTSPConnection::OnPostError);
    Connect(_connectTimer, &QTimer::timeout, &RTSPConnection::OnConnectTimeout);
    // `readyRead` announces new bytes only, so this timer takes up those left behind during
    // congestion.
    Connect(_congestionTimer, &QTimer::timeout, &RTSPConnection::ReadData);
    Connect(_quietTimer, &QTimer::timeout, &RTSPConnection::OnQuiet);
    Connect(_postRetryTimer, &QTimer::timeout, &RTSPConnection::EstablishPOSTChannel);
}

RTSPConnection::~RTSPConnection() {
    // This cuts the signal handlers and does not close the socket. The members are destroyed after
    // this body, and a socket that still emits while closing must not reach them.
    _data.disconnect();
    _post.disconnect();
}

// Wraps each handler so that no exception escapes into Qt's event loop, and keeps the rule for
// closing in one place. The senders are members, so `this` outlives them.
template <typename Sender, typename Signal>
void RTSPConnection::Connect(Sender& sender, Signal signal, void (RTSPConnection::*handler)()) {
    QObject::connect(&sender, signal, [this, handler] {
        try {
            // What the camera answers to the requests that went last is still read as the connection closes.
            if (!_bClosing || handler == &RTSPConnection::ReadData) (this->*handler)();
            // With the data socket gone no answer to TEARDOWN can come, so both waits are
            // released. The flag is read again after the handler, because `OnDataError` may itself
            // have led the owner to begin closing.
            if (_bClosing && handler == &RTSPConnection::OnDataError) {
                _tornDown.Set();
                _ended.Set();
            }
        } catch (const std::exception& ex) {
            _log.ShowStatus("Error occurred: " + MessageOf(ex));
            PCLUtility::AddLogEx(ex);
        }
    });
}

void RTSPConnection::Open() {
    _connectTimer.start(Scaled(kConnectTimeout));
    _data.connectToHost(_options.sHost, static_cast<quint16>(_options.iPort));
}

AsyncEvent RTSPConnection::Teardown() {
    _bClosing = true;
    _iTeardownSeq = _session.Teardown();
    // A socket that is down cannot bring an answer either, so the caller is not left waiting.
    if (!_iTeardownSeq || _data.state() != QAbstractSocket::ConnectedState) _tornDown.Set();
    return _tornDown;
}

void RTSPConnection::Leave(AsyncEvent ended) {
    _bClosing = true;
    _session.Leave();
    _ended = std::move(ended);
    // A socket that is not connected may have no error signal left to give, so the event is not
    // left to the handler.
    if (_data.state() != QAbstractSocket::ConnectedState) _ended.Set();
}

QString RTSPConnection::EndPoint() const {
    const auto sLocalHost = _bConnected ? _data.localAddress().toString() : QString();
    const auto sLocalService = _bConnected ? QString::number(_data.localPort()) : QString();
    return QString("local host: %1, local service: %2, remote service: %3, remote host: %4")
        .arg(sLocalHost, sLocalService, QString::number(_options.iPort), _options.sHost);
}

void RTSPConnection::OnDataConnected() {
    _connectTimer.stop();
    _bConnected = true;
    // Qt ignores these options while the socket has no descriptor, so they are set here and not in
    // the constructor.
    _data.setSocketOption(QAbstractSocket::TypeOfServiceOption, kLowDelayService);
    _data.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _data.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    if (&RequestSocket() == &_data) _requestsEnd.Watch(_data);
    _statistics.Start(std::chrono::steady_clock::now());

    _log.AddLog("streamSocketGet connected for " + EndPoint());
    _listener.OnConnected(_data.peerAddress().toString());
    _log.ShowStatus("Data receiving socket established.");

    // The session's start then waits for the answer to the GET leg and for `OnPostConnected`.
    if (_options.transportProtocol == TransportProtocol::HTTP) return _session.OpenTunnel();
    if (_options.transportProtocol == TransportProtocol::UDP) {
        // Made before the session starts, since `LocalPort` has nothing to return without it.
        // Datagrams bypass the demultiplexer and enter `OnPacket` directly, so they are counted
        // here.
        _udp.emplace(_data.peerAddress(), _log, [this](PackeType pt, std::span<const std::uint8_t> abPacket) {
            _statistics.CountDatagram(abPacket.size(), std::chrono::steady_clock::now());
            OnPacket(pt, abPacket);
        });
    }
    _session.Start();
}

void RTSPConnection::OnConnectTimeout() {
    // The attempt is dropped before the listener is told, so that no late connect follows the
    // reported failure.
    _data.abort();
    _log.AddLog("streamSocketGet connection timed out for " + EndPoint());
    _listener.OnConnectFailed(Error(ErrorKind::TimedOut, "The connection timed out."));
}

void RTSPConnection::OnDataError() {
    if (!_bConnected) {
        _connectTimer.stop();
        _listener.OnConnectFailed(SocketError(_data));
        return;
    }
    // The camera's last answers may still lie unread, so they come first. Then an answer cut short
    // is settled, and only after that can the session judge what was left unread.
    ReadData();
    OnQuiet();
    TakeEnd(_data);
    // What was just read may have made the owner close, and then it is told nothing more.
    if (!_bClosing) _listener.OnDisconnected();
}

void RTSPConnection::TakeEnd(const QTcpSocket& socket) {
    if (&socket == &RequestSocket() && _requestsEnd.LeftUnread(socket)) _session.LeftUnread();
}

// An exception from the demultiplexer ends this pass only; the connection stays up, and the next
// call goes on with the bytes that are left.
void RTSPConnection::ReadData() {
    try {
        while (_data.bytesAvailable() > 0) {
            // While closing, congestion no longer counts: packets are dropped anyway, and the
            // answers behind them must be reached.
            if (!_bClosing && _listener.IsCongested()) return _congestionTimer.start(kCongestionPause);

            const int iCount = _cbbData.WriteFromStream(_data);
            // Without progress the loop would spin on the same bytes.
            if (iCount <= 0) return _log.ShowStatus("Video stream reading error.  Code:" + QString::number(iCount));
            _statistics.CountRead(iCount, std::chrono::steady_clock::now());
            _demultiplexer.ProcessData(_cbbData);
        }
        // Every read that leaves the body unfinished starts the time afresh: after bytes at 0 ms
        // and 900 ms it runs out at 1900 ms.
        if (_demultiplexer.IsWaitingForBody()) _quietTimer.start(kQuietTime);
    } catch (const std::exception& ex) {
        _log.ShowStatus("Please report this error in decoding:" + MessageOf(ex));
    }
}

void RTSPConnection::OnQuiet() {
    _demultiplexer.GiveUpWaiting();
}

void RTSPConnection::OnGetChannelEstablished() {
    _session.TunnelOpened();
    // The answer to the GET leg is read even while closing, but no second leg is opened then.
    if (_bClosing) return;
    EstablishPOSTChannel();
}

void RTSPConnection::EstablishPOSTChannel() {
    ++_iPostTries;
    _post.connectToHost(_options.sHost, static_cast<quint16>(_options.iPort));
}

void RTSPConnection::OnPostConnected() {
    _bPostConnected = true;
    _post.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _requestsEnd.Watch(_post);
    _log.ShowStatus("POST Channel established.");
    // This must be the first thing on the leg, since `Start` makes the session write its requests
    // to the same socket.
    _post.write(_session.GetHTTPPostRequest());
    _post.flush();  // the header travels by itself, ahead of the first request
    _session.Start();
}

void RTSPConnection::OnPostError() {
    // Without this leg no request goes out, and the silence that follows is noticed by the owner's watch.
    if (!_bPostConnected && _iPostTries < kPostTries) return _postRetryTimer.start(kPostRetryPause);
    TakeEnd(_post);
    PCLUtility::AddLogEx(SocketError(_post));
    if (!_bPostConnected) PCLUtility::AddLog("_streamSocketPOST.ConnectAsync(ep) failed for transport protocol HTTP.");
    // A camera with one nonce for all its clients refuses this leg, and closes it, where another client renewed the
    // nonce after the GET leg was taken: the connection can ask nothing more, and the next one logs in afresh.
    if (_bPostConnected && !_bClosing) _listener.OnDisconnected();
}

void RTSPConnection::OnPacket(PackeType pt, std::span<const std::uint8_t> abPacket) {
    if (_bClosing) return;
    ++_statistics.uiRTPRTCPPacketCount;
    // Arriving packets are what drives the keep-alive here; no timer of this class does.
    _session.KeepAlive(_statistics.dtLastSocketActivity);
    _listener.OnPacket(pt, abPacket, _statistics.dtLastSocketActivity);
}

void RTSPConnection::OnResponse(const RTSPResponse& response) {
    if (_bClosing) {
        // A number returned here replaces the one waited for, and the wait goes on.
        if (const auto iAgain = _session.AnsweredAfterTeardown(response)) {
            _iTeardownSeq = iAgain;
            return;
        }
        const auto iCSeq = response.NumberHeader(u"CSeq");
        // An answer without a CSeq is taken as the one to TEARDOWN. Otherwise the numbers must
        // match: while 7 is awaited, a late answer to 6 is passed over. The tunnel's HTTP answers
        // do not count.
        if (!response.bHTTP && _iTeardownSeq && (!iCSeq || iCSeq == _iTeardownSeq)) _tornDown.Set();
        return;
    }
    _session.ProcessRTSPResponse(response);
}

void RTSPConnection::AddLog(const QString& sEntry) {
    _log.AddLog(sEntry);
}

void RTSPConnection::LogText(const QString& sText) {
    _log.LogRTSPCommunication(sText);
}

bool RTSPConnection::Write(const QByteArray& request) {
    auto& socket = RequestSocket();
    if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesToWrite() >= kUnsentMax) return false;
    // Some cameras end the connection with each 401. What would answer it there reaches nobody who reads it, and the
    // next connection answers the challenge instead.
    if (HasEnded(_data)) return false;
    // True means that Qt has queued the whole request, not that it has been sent.
    return socket.write(request) == request.size();
}

void RTSPConnection::WriteGetLeg(const QByteArray& request) {
    // `Write` would choose the POST leg when tunnelling, so what belongs on the GET leg goes to
    // the data socket directly.
    if (_data.state() == QAbstractSocket::ConnectedState) _data.write(request);
}

QString RTSPConnection::LocalPort(PackeType pt) const {
    // Empty for the other transports, and for UDP until the data socket is connected.
    return _udp ? _udp->LocalPort(pt) : QString();
}

void RTSPConnection::SendRTCPReport(std::span<const std::uint8_t> report) {
    if (_udp) _udp->SendRTCPReport(report);
}
