#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "codec/ParameterSets.h"
#include "streaming/MediaOutput.h"
#include "streaming/rtp/RTPStatistics.h"
#include "streaming/rtsp/MediaDescription.h"
#include "streaming/rtsp/TransportStatistics.h"

/// What an RTSP stream's thread knows, as a plain value of which the UI thread gets copies.
struct StreamState {
    using TimePoint = std::chrono::steady_clock::time_point;

    std::optional<bool> bVideoPlayStarted;
    QString sVideoFailureInformation;
    /// No further connection will be tried: the password was refused, or a stream that never worked timed out.
    /// It is taken back if that stream comes after all.
    bool bGivenUp = false;
    /// Given up because the camera refused the credentials; `sVideoFailureInformation` says so. It stays given up.
    bool bCredentialsRefused = false;
    /// With `bCredentialsRefused`: the service whose refusals hold the credentials back ("rtsp://host:port"), which
    /// may be refusals elsewhere on its host (platform/logins/LogInRefusals.h).
    QString sRefusedService;
    /// While the camera has not answered a request with the credentials, or a 401 to one is being answered: when the
    /// latest such request went.
    std::optional<TimePoint> logInSent;
    /// A request waits for its turn to carry the credentials, while other log-ins to the account are under way
    /// (platform/logins/LogInRefusals.h). The camera has not been asked with them meanwhile.
    bool bWaitingForTurn = false;
    /// With `bWaitingForTurn`: the count holds the credentials back for log-ins that got no verdict, and lets them go
    /// again by itself after a while. Nothing is asked until then, and `sVideoFailureInformation` says why.
    bool bHeldBack = false;
    /// No picture has come yet, or the last one could not be decoded.
    bool bShowStatus = true;

    /// The number of the current connection, from 1.
    int iCurrentSocketID = 0;
    QString sIPAddress;
    TimePoint RTSPStartTime;
    TimePoint VideoStartDateTime;

    /// The latest one; it stays until the next connection has brought its own.
    MediaDescription description;
    VideoEncoding videoEncoding = VideoEncoding::H264;
    ParameterSets parameterSets;
    PictureSize size;
    QByteArray abJPEG;

    // These are brought up to date twice a second, the others at once.
    TransportStatistics transport;
    RTPStatistics rtp;
    MediaOutput::Summary output;
    /// The recorder's audio queue, for the log.
    QString sAudioSampleSummary;

    std::chrono::duration<double> HandshakeTime() const { return VideoStartDateTime - RTSPStartTime; }
};

/// Carries the state from the stream's thread to the UI thread. Of the copies not yet taken only the newest is kept.
class StatePublisher {
public:
    /// `onNews` is called on the stream's thread when there is a copy to take and there was none.
    explicit StatePublisher(std::function<void()> onNews) : _onNews(std::move(onNews)) {}

    /// For the stream's thread, which calls `Publish` after changing it.
    StreamState& State() { return _state; }

    void Publish() {
        std::unique_lock lock(_mutex);
        const bool bWaiting = std::exchange(_published, _state).has_value();
        lock.unlock();
        if (!bWaiting) _onNews();
    }

    std::optional<StreamState> Take() {
        const std::lock_guard lock(_mutex);
        return std::exchange(_published, std::nullopt);
    }

private:
    const std::function<void()> _onNews;
    StreamState _state;
    std::mutex _mutex;
    std::optional<StreamState> _published;
};
