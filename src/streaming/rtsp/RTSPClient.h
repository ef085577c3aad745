#pragma once

#include <array>

#include "platform/Async.h"
#include "streaming/rtsp/RTSPAuthenticator.h"
#include "streaming/rtsp/RTSPConnection.h"

class MediaPipeline;
class StatePublisher;

/// Keeps one camera's stream coming, on the stream's thread: it makes one connection after another (a "run" each),
/// watches for silence, and ends every session properly.
class RTSPClient final : private RTSPConnection::Listener {
public:
    /// Starts the first run. The references must outlive the client.
    RTSPClient(RTSPOptions options, DecoderLog& log, MediaPipeline& pipeline, StatePublisher& publisher);
    ~RTSPClient() override;

    /// Ends the session and closes every socket. It must have finished before the client is destroyed.
    Task<> StopAsync();

    /// Copies the connection's figures into the state.
    void CollectStatistics();

private:
    using Clock = std::chrono::steady_clock;

    void RequestRun();
    /// With `bAnswering`, the run only answers the challenge of the connection before, and goes at once.
    void StartRun(bool bAnswering);
    Task<> InstantiateDataReceivingSocketAsync(int iSocketID, CancelToken superseded, bool bAnswering);
    Task<> CloseAsync();
    /// Keeps the connection while a log-in on it awaits the camera's verdict, up to the log-in's time, or as long as
    /// quitting waits once that has begun.
    Task<> HearLogInAsync();
    void EndRun();
    void StopWatching();
    void ResumeWatching();
    void FailRun(const std::exception& ex);
    void ProbeAfterTimeout();
    void ReconnectAfterBreak();
    void ConnectionSockeWatchTimer_Tick();
    /// A log-in has had no answer in its time: the connection is given up, and the stream with it where it never
    /// worked.
    void OnLogInTimeout();
    /// Sets the log-in timer for the oldest log-in under way, or stops it where none is; returns when that one's time
    /// is up.
    std::optional<Clock::time_point> TimeLogIn();
    /// Says why, where the count now holds back the next log-in of this stream.
    void TellIfHeldBack();
    Task<> GiveUpConnectionAsync();
    /// While the count holds the credentials back for log-ins that got no verdict: asks again once it lets them go.
    void AskAgainWhenLetGo();
    TransportStatistics Statistics() const;

    // RTSPConnection::Listener
    void OnConnected(const QString& sIPAddress) override;
    void OnConnectFailed(const Error& error) override;
    void OnDisconnected() override;
    void OnRestartNeeded() override;
    void OnChallengedOverHTTP() override;
    void OnAuthenticationFailed() override;
    void OnNoAnswer() override;
    void OnRefused(const QString& sReason) override;
    void OnDescribed(const MediaDescription& description) override;
    void OnPacket(PackeType pt, std::span<const std::uint8_t> abPacket, Clock::time_point arrival) override;
    bool IsCongested() const override;

    RTSPOptions _options;
    DecoderLog& _log;
    MediaPipeline& _pipeline;
    StatePublisher& _publisher;
    RTSPAuthenticator _authenticator;

    std::unique_ptr<RTSPConnection> _connection;
    std::array<std::unique_ptr<QTcpSocket>, 2> _probes;
    AsyncLock _alClose;  // held while a connection is closed and the next one prepared
    CancelToken _run;
    int _iCurrentSocketID = 0;
    bool _bRunActive = false;
    bool _bGivenUp = false;
    Clock::time_point _dtRunStart;
    Clock::time_point _dtWaited;                       // when a request last began or ended a wait for its turn
    std::optional<Clock::time_point> _dtLastInitTime;  // when the last run ended
    std::uint64_t _uiRTPRTCPPacketCount = 0;           // over all runs
    bool _bHeardFrom = false;                          // some connection has read a byte
    bool _bRestartAtOnce = false;                      // the camera's answer said what the next connection sends

    QTimer _dtimerSocketWatch;
    QTimer _retryTimer;
    QTimer _disconnectedTimer;
    QTimer _logInTimer;       // runs while a log-in awaits the camera's verdict
    QTimer _heldTimer;        // runs while log-ins without a verdict hold the credentials back
    AsyncEvent _logInsHeard;  // set once no log-in awaits a verdict any longer
};
