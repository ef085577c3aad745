#pragma once

#include <chrono>
#include <functional>

#include <QTimer>

#include "platform/Async.h"

class RTSPDecoder;
class ViewState;

/// Keeps a view's status in step with its decoder, and asks for a new set-up when no video has played for too long.
///
/// It leaves a decoder alone while that one can still tell what is wrong, and for good once the camera has refused
/// its credentials: only the user can change those.
class StreamWatchDog {
public:
    static constexpr std::chrono::milliseconds REFRESH_TIMEOUT_MS{8000};

    StreamWatchDog(ViewState& state, std::function<void()> setUpAgain);

    /// Watches until `Stop`, or until the view is disposed.
    void WatchDog();
    void Stop();
    /// A set-up has all the time it needs, and the time without video counts from its end.
    void SetSettingUp(bool bSettingUp);

private:
    using Clock = std::chrono::steady_clock;

    void Pass();
    /// When the decoder last played, if it counts as playing now.
    std::optional<Clock::time_point> LastPlayed() const;
    /// Whether the present stream, which plays, has shown its first picture, as a host that waits for the outcome
    /// needs.
    bool HasShownItsPicture();
    void ShowDecoderStatus(bool bPlaying);
    /// Tells the view when the present RTSP decoder has failed or given up, and notes a refusal.
    void TakeVerdict(const RTSPDecoder& rtsp);
    /// Notes, once, that the camera refused the present decoder's credentials.
    void NoteRefusal();
    bool LeavesDecoderAlone() const;

    ViewState& _state;
    const std::function<void()> _setUpAgain;
    QTimer _timer;
    Clock::time_point _lastGood;
    bool _bSettingUp = false;

    // Of the decoder watched, which its `streamEnded` tells from the one before.
    CancelToken _watched;
    Clock::time_point _watchedSince;
    bool _bPlayed = false;
    bool _bNoted = false;                            ///< its refusal of the credentials
    std::optional<Clock::time_point> _playingSince;  ///< the first pass that found it playing
};
