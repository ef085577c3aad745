#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

/// The settings that a player's user changes and its thread follows.
class PlaybackControl {
public:
    std::atomic<double> dVolume = 1;
    std::atomic<double> dRate = 1;
    std::atomic<bool> bMuted = false;

    bool IsPlaying() const { return _bPlaying; }

    /// Returns whether that changed anything.
    bool SetPlaying(bool bPlaying) {
        const std::scoped_lock lock(_mutex);
        _changed.notify_all();
        return _bPlaying.exchange(bPlaying) != bPlaying;
    }

    /// Waits while paused. False when a stop is requested.
    bool WaitUntilPlaying(std::stop_token stop) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, stop, [this] { return IsPlaying(); });
        return !stop.stop_requested();
    }

private:
    std::mutex _mutex;
    std::condition_variable_any _changed;
    std::atomic<bool> _bPlaying = false;
};
