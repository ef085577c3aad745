#include "streaming/rtsp/RTSPClient.h"

#include <QNetworkProxy>

#include "core/Log.h"
#include "core/Reports.h"
#include "core/Strings.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/MediaPipeline.h"

namespace {

constexpr auto kWatchInterval = 6s;
constexpr auto kSilenceMax = 10s;
/// A stream that has given more packets than this is known to work, and is reconnected for ever.
constexpr std::uint64_t kProvenPacketCount = 100;

constexpr auto kRunSpacing = 3s;
constexpr auto kRetryPause = 3s;
/// The camera gets time to read TEARDOWN, to notice the closed sockets, and to release a session that was streaming.
constexpr auto kTeardownPause = 100ms;
/// How long the answer to TEARDOWN is awaited before the connection closes.
constexpr auto kTeardownAnswerMax = 2s;
constexpr auto kClosedPause = 1s;
constexpr auto kStreamedPause = 4s;
/// How often credentials held back for log-ins without a verdict ask whether they may go again.
constexpr auto kHeldPoll = 5s;

}  // namespace

RTSPClient::RTSPClient(RTSPOptions options, DecoderLog& log, MediaPipeline& pipeline, StatePublisher& publisher)
    : _options(std::move(options)),
      _log(log),
      _pipeline(pipeline),
      _publisher(publisher),
      _authenticator(_options, log) {
    _authenticator.OnLogInUnderWay([this](bool bUnderWay) {
        auto& sent = _publisher.State().logInSent;
        sent = bUnderWay ? std::optional(Clock::now()) : std::nullopt;
        _publisher.Publish();
        if (!TimeLogIn()) _logInsHeard.Set();
    });
    _authenticator.OnWaiting([this](bool bWaiting) {
        // Nothing is asked of the camera meanwhile, so its silence counts from the end of the wait.
        _dtWaited = Clock::now();
        _publisher.State().bWaitingForTurn = bWaiting;
        _publisher.Publish();
    });
    _pipeline.SetReportSender([this](std::span<const std::uint8_t> report) {
        if (_connection) _connection->SendRTCPReport(report);
    });

    _retryTimer.setSingleShot(true);
    _retryTimer.setTimerType(Qt::PreciseTimer);
    _retryTimer.callOnTimeout([this] { RequestRun(); });

    _disconnectedTimer.setSingleShot(true);
    _disconnectedTimer.callOnTimeout([this] { ReconnectAfterBreak(); });

    _logInTimer.setSingleShot(true);
    _logInTimer.callOnTimeout([this] { Guarded([&] { OnLogInTimeout(); }); });
    _heldTimer.setSingleShot(true);
    _heldTimer.callOnTimeout([this] { Guarded([&] { AskAgainWhenLetGo(); }); });

    _dtimerSocketWatch.callOnTimeout([this] { Guarded([&] { ConnectionSockeWatchTimer_Tick(); }); });
    _dtimerSocketWatch.start(Scaled(kWatchInterval));
    RequestRun();
}

RTSPClient::~RTSPClient() {
    _pipeline.SetReportSender({});
}

Task<> RTSPClient::StopAsync() {
    _bGivenUp = true;
    _run.Cancel();
    for (auto* timer : {&_dtimerSocketWatch, &_retryTimer, &_disconnectedTimer, &_logInTimer, &_heldTimer}) {
        timer->stop();
    }
    _probes = {};

    const auto guard = co_await _alClose.LockAsync();
    co_await HearLogInAsync();
    co_await CloseAsync();
}

std::optional<RTSPClient::Clock::time_point> RTSPClient::TimeLogIn() {
    // The camera gets its time for the oldest: cameras that slow down failed log-ins refuse late, and a refusal that
    // nobody hears would be sent again.
    const auto since = _authenticator.LogInSince();
    if (!since) {
        _logInTimer.stop();
        return std::nullopt;
    }
    const auto until = *since + Scaled(LogInRefusals::kLogInTimeout);
    _logInTimer.start(std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now())));
    return until;
}

Task<> RTSPClient::HearLogInAsync() {
    if (!_authenticator.LogInSince() || !_connection) co_return;
    // The camera has counted the log-in already. Its verdict is heard, so that a right password is not taken for one
    // that got no answer, nor a wrong one sent again unknowingly.
    _log.AddLog("Waiting for the camera's answer to the user name and password before the connection closes.");
    const AsyncEvent heard;
    _logInsHeard = heard;
    _connection->Leave(heard);
    const auto& quitting = PendingWork::Quitting();
    const auto left = [](Clock::time_point until) {
        return std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()));
    };
    // Each log-in gets its own time: once the oldest is answered, a later one on the connection still has some.
    for (auto since = _authenticator.LogInSince(); since; since = _authenticator.LogInSince()) {
        const auto until = *since + Scaled(LogInRefusals::kLogInTimeout);
        if (co_await heard.WaitAsync(left(until), quitting)) co_return;
        if (quitting.IsCancelled()) {
            co_await heard.WaitAsync(std::min(left(until), Scaled(kTeardownAnswerMax)));
            co_return;
        }
        if (_authenticator.LogInSince() == since) co_return;  // its time is up
    }
}

void RTSPClient::RequestRun() {
    if (_bGivenUp) return;
    _disconnectedTimer.stop();
    _retryTimer.stop();

    const auto now = Clock::now();
    if (_dtLastInitTime && now - *_dtLastInitTime < Scaled(kRunSpacing)) {
        const auto elapsed = now - *_dtLastInitTime;
        PCLUtility::AddLog(
            QString("InstantiateDataReceivingSocketAsync: no need. An initiation finished only %1 seconds ago.")
                .arg(std::chrono::duration<double>(elapsed).count()));
        _retryTimer.start(std::chrono::ceil<std::chrono::milliseconds>(Scaled(kRunSpacing) - elapsed));
        return;
    }

    StartRun(false);
}

void RTSPClient::OnChallengedOverHTTP() {
    // Answering the challenge is a step of the log-in under way, not another try: it goes on the nonce just given. A
    // camera that renews one nonce for all its clients would renew it within the spacing of runs, and the answer
    // would meet a newer nonce again, which tells a refusal.
    if (_bGivenUp) return;
    _disconnectedTimer.stop();
    _retryTimer.stop();
    StartRun(true);
}

void RTSPClient::StartRun(bool bAnswering) {
    EndRun();
    _bRunActive = true;
    _dtRunStart = Clock::now();
    std::exchange(_run, {}).Cancel();
    Detach(InstantiateDataReceivingSocketAsync(++_iCurrentSocketID, _run, bAnswering));
}

Task<> RTSPClient::InstantiateDataReceivingSocketAsync(int iSocketID, CancelToken superseded, bool bAnswering) {
    const auto guard = co_await _alClose.LockAsync();
    try {
        if (_connection) {
            co_await CloseAsync();
            const bool bAtOnce = std::exchange(_bRestartAtOnce, false) || bAnswering;
            if (!bAtOnce) co_await Delay(Scaled(kClosedPause), superseded);
        }
        if (superseded.IsCancelled()) co_return;

        _pipeline.InitializeMediaElements();
        if (!bAnswering && _pipeline.HasReceivedRTP() && !co_await Delay(Scaled(kStreamedPause), superseded)) {
            co_return;
        }
        _publisher.State().iCurrentSocketID = iSocketID;
        _pipeline.InitializeParams();

        _log.ShowStatus("Connecting with socket ID " + QString::number(iSocketID) + " ...");
        _dtRunStart = Clock::now();
        _authenticator.Connected();
        _connection = std::make_unique<RTSPConnection>(_options, _authenticator, _log,
                                                       static_cast<RTSPConnection::Listener&>(*this));
        _connection->Open();
    } catch (const std::exception& ex) {
        FailRun(ex);
    }
}

Task<> RTSPClient::CloseAsync() {
    if (!_connection) co_return;
    if (Statistics().iTCPDataCount > 0) _bHeardFrom = true;
    AsyncEvent tornDown;
    tornDown.Set();
    Guarded("Exception in Close().", [&] { tornDown = _connection->Teardown(); });
    // A busy recorder may not have read TEARDOWN yet, and closing a connection on which media still arrive resets it,
    // which drops what the recorder has not read: the session would stay open there.
    co_await tornDown.WaitAsync(Scaled(kTeardownAnswerMax));
    // This also lets a call from the connection return before the connection goes.
    co_await Delay(kTeardownPause);
    _connection.reset();
    _authenticator.Closed();
    _log.AddLog("CloseAsync() finished normally");
}

void RTSPClient::EndRun() {
    if (std::exchange(_bRunActive, false)) _dtLastInitTime = Clock::now();
}

void RTSPClient::FailRun(const std::exception& ex) {
    EndRun();
    auto& state = _publisher.State();
    state.bVideoPlayStarted = false;
    state.sVideoFailureInformation = "Error in communication with the device: " + MessageOf(ex);
    _publisher.Publish();
    _log.ShowStatus(state.sVideoFailureInformation);
    Utility::LogOrReport(state.sVideoFailureInformation, ex);
}

void RTSPClient::OnConnected(const QString& sIPAddress) {
    _publisher.State().sIPAddress = sIPAddress;
    _publisher.Publish();
}

void RTSPClient::OnConnectFailed(const Error& error) {
    if (error.Kind() != ErrorKind::TimedOut && error.Kind() != ErrorKind::Unreachable) return FailRun(error);

    EndRun();
    if (error.Kind() == ErrorKind::TimedOut) ProbeAfterTimeout();
    const QString sEndPoint = _options.sHost + " port: " + QString::number(_options.iPort) + NL;
    if (_pipeline.HasPlayed()) {
        _log.ShowStatus("Lost connection to: " + sEndPoint + "Trying to reconnect...");
        _retryTimer.start(Scaled(kRetryPause));
    } else {
        _log.ShowStatus("Unable to connect to: " + sEndPoint + "Please ensure the RTSP server is accessible");
    }
}

/// Only for the log: it tells a slow camera from one that answers on its web port alone, and both from a dead one.
void RTSPClient::ProbeAfterTimeout() {
    const auto probe = [this](int iPort, const QString& sSuccess) {
        auto socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::connected, [this, sSuccess, probing = socket.get()] {
            _log.AddLog(sSuccess);
            probing->disconnectFromHost();
        });
        QObject::connect(socket.get(), &QTcpSocket::errorOccurred, [this, probing = socket.get()] {
            _log.AddLog("Error occurred while reconnecting: " + probing->errorString());
        });
        socket->setProxy(QNetworkProxy::NoProxy);
        socket->connectToHost(_options.sHost, static_cast<quint16>(iPort));
        return socket;
    };
    _probes = {probe(_options.iPort, "Reconnection worked. "), probe(80, "Reconnection worked for port 80. ")};
}

void RTSPClient::OnDisconnected() {
    if (!_bGivenUp && !_retryTimer.isActive()) _disconnectedTimer.start(Scaled(kRetryPause));
}

void RTSPClient::OnRestartNeeded() {
    // The camera has said what the next connection must send (a plainer address): the connection it ended with that
    // answer needs no pause before the next.
    _bRestartAtOnce = true;
    RequestRun();
}

void RTSPClient::ReconnectAfterBreak() {
    // A UDP stream may outlive its RTSP connection. While datagrams still come, it is left to the watch.
    if (Clock::now() - Statistics().dtLastSocketActivity < Scaled(kRetryPause) / 2) return;

    _authenticator.SessionLost();
    _log.ShowStatus("Disconnected. Trying to reconnect...");
    _log.AddLog("iRead == -2. iCurrentSocketID: " + QString::number(_iCurrentSocketID));
    RequestRun();
}

void RTSPClient::OnAuthenticationFailed() {
    // Every further connection would be one more wrong password.
    _bGivenUp = true;
    auto& state = _publisher.State();
    state.bCredentialsRefused = true;
    state.sRefusedService = _authenticator.RefusedService();
    state.bVideoPlayStarted = false;
    state.sVideoFailureInformation = _log.LastStatus();
    StopWatching();
}

void RTSPClient::OnNoAnswer() {
    // Not a refusal, which only the user can mend: once the count lets the credentials go again, they go.
    _dtimerSocketWatch.stop();
    auto& state = _publisher.State();
    state.bWaitingForTurn = true;
    state.bHeldBack = true;
    state.sVideoFailureInformation = _log.LastStatus();
    _publisher.Publish();
    _heldTimer.start(Scaled(kHeldPoll));
}

void RTSPClient::AskAgainWhenLetGo() {
    if (_bGivenUp) return;
    if (LogInRefusals::TurnOf(_authenticator.HeldLogIn()) == LogInRefusals::Turn::HeldBack) {
        return _heldTimer.start(Scaled(kHeldPoll));
    }
    _publisher.State().bWaitingForTurn = false;
    _publisher.State().bHeldBack = false;
    _publisher.Publish();
    _dtimerSocketWatch.start();
    RequestRun();
}

void RTSPClient::OnLogInTimeout() {
    if (_bGivenUp || !_connection) return;
    // The log-in that the timer was set for may have been answered while a later one on the connection waits: that
    // one has its own time.
    if (const auto until = TimeLogIn(); !until || *until > Clock::now()) return;
    // A request of a session that plays went as a log-in, once the account was in doubt, and had no answer in its
    // time: it went without a verdict, and the stream plays on.
    const auto due = Clock::now() - Scaled(LogInRefusals::kLogInTimeout);
    if (_uiRTPRTCPPacketCount > kProvenPacketCount && _authenticator.EndSessionLogInsBefore(due)) {
        _log.AddLog("A request of the session that went as a log-in had no answer in its time.");
        TimeLogIn();
        return;
    }
    _logInTimer.stop();
    // Its credentials went, and the camera counts them, whatever it makes of them: ended so, they count as a refusal
    // would until an acceptance.
    _authenticator.Closed();
    _log.ShowStatus(XRUtils::GetString("the_camera_has_not_answered_the_user_name_and_password_in_time_"));
    // This may be the log-in that holds the account back: the stream then says what every other stream of it says.
    TellIfHeldBack();
    if (_uiRTPRTCPPacketCount > kProvenPacketCount) return RequestRun();
    EndRun();
    StopWatching();
    auto& state = _publisher.State();
    state.bVideoPlayStarted = false;
    state.sVideoFailureInformation = _log.LastStatus();
    _publisher.Publish();
    // A verdict that comes later would find the log-in over, and the session would answer it with another.
    Detach(GiveUpConnectionAsync());
}

void RTSPClient::TellIfHeldBack() {
    using Layer = RTSPAuthenticator::Layer;
    // The tunnel's GET leg logs in before the requests inside it.
    for (const Layer layer : {Layer::HTTP, Layer::RTSP}) {
        if (layer == Layer::HTTP && _options.transportProtocol != TransportProtocol::HTTP) continue;
        if (const auto hold = LogInRefusals::HoldOf(_authenticator.LogInOf(layer)); hold != LogInRefusals::Hold::None) {
            return _authenticator.HoldBack(layer, hold);
        }
    }
}

Task<> RTSPClient::GiveUpConnectionAsync() {
    const auto guard = co_await _alClose.LockAsync();
    co_await CloseAsync();
}

void RTSPClient::OnRefused(const QString& sReason) {
    // The next connection would be refused the same way. Whoever watches the outcome may start again.
    _bGivenUp = true;
    EndRun();
    StopWatching();
    auto& state = _publisher.State();
    state.bVideoPlayStarted = false;
    state.sVideoFailureInformation = sReason;
    _publisher.Publish();
    _log.ShowStatus(sReason);
}

void RTSPClient::StopWatching() {
    _dtimerSocketWatch.stop();
    _publisher.State().bGivenUp = true;
    _publisher.Publish();
}

void RTSPClient::ResumeWatching() {
    if (_bGivenUp) return;
    _dtimerSocketWatch.start();
    _publisher.State().bGivenUp = false;
    _publisher.Publish();
}

void RTSPClient::OnDescribed(const MediaDescription& description) {
    _pipeline.Configure(description);
}

void RTSPClient::OnPacket(PackeType pt, std::span<const std::uint8_t> abPacket, Clock::time_point arrival) {
    // The watch may have given up on a camera that was only slow to begin.
    if (_uiRTPRTCPPacketCount++ == kProvenPacketCount) ResumeWatching();
    _pipeline.ProcessPacket(pt, abPacket, arrival);
}

bool RTSPClient::IsCongested() const {
    return _pipeline.IsCongested();
}

TransportStatistics RTSPClient::Statistics() const {
    return _connection ? _connection->Statistics() : TransportStatistics();
}

void RTSPClient::CollectStatistics() {
    _publisher.State().transport = Statistics();
}

void RTSPClient::ConnectionSockeWatchTimer_Tick() {
    const auto statistics = Statistics();
    // A camera that has not said a word since the start has been silent for long enough by the first tick.
    if (statistics.iTCPDataCount > 0) _bHeardFrom = true;
    // Nothing has been asked of the camera while a request waits to open the stream, and a log-in has its own time.
    if (_authenticator.IsWaiting() || _authenticator.LogInSince()) return;
    const auto quietSince = std::max({_dtRunStart, _dtWaited, statistics.dtLastSocketActivity});
    if (_bHeardFrom && Clock::now() - quietSince <= Scaled(kSilenceMax)) return;

    if (_uiRTPRTCPPacketCount > kProvenPacketCount) {
        _authenticator.SessionLost();
        _log.ShowStatus("Connection timed out. Trying to reconnect...");
        RequestRun();
        return;
    }
    StopWatching();
    if (statistics.iTCPDataCount == 0) {
        _log.ShowStatus("No data have been received.  Please ensure the video device is accessible.");
    }
    _log.ShowStatus(
        _uiRTPRTCPPacketCount == 0
            ? "Connection timed out. No video data have been received. Please ensure the device is accessible."
            : "Connection timed out. Only a few packets of video data have been received.");
}
