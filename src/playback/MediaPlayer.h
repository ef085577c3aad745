#pragma once

#include <QString>
#include <memory>
#include <mutex>

class HMediaStreamSource;
class PlaybackControl;
class PlayerThread;
class VideoCanvas;

enum class MediaPlaybackState { None, Playing, Paused };

/// "None", "Playing" and so on.
QString ToString(MediaPlaybackState state);

/// Plays one `HMediaStreamSource`, video or audio, on a thread of its own and in real time: the first picture is
/// shown at once, and a backlog is worked off rather than kept as lag. Shared between a view and its decoder; any
/// thread may call it.
class MediaPlayer {
public:
    /// Pictures go to the canvas, which keeps the last one. A player for sound needs none.
    explicit MediaPlayer(std::shared_ptr<VideoCanvas> canvas = nullptr);
    ~MediaPlayer();

    /// Replaces the source with an initialized one, or none, and waits for the earlier one's current sample. The new
    /// source starts paused. Volume and mute stay; the rate returns to 1.
    void SetSource(std::shared_ptr<HMediaStreamSource> source);
    bool HasSource() const;

    void Play();
    void Pause();
    /// `None` without a source, else `Playing` or `Paused`.
    MediaPlaybackState PlaybackState() const;

    /// From 0 to 1.
    double Volume() const;
    void SetVolume(double dVolume);
    bool IsMuted() const;
    void SetIsMuted(bool bMuted);
    /// 1 is normal speed; limited to the range from 0.25 to 4.
    double PlaybackRate() const;
    void SetPlaybackRate(double dRate);

    /// Stops for good, without waiting: later sources are ignored.
    void Dispose();

private:
    const std::shared_ptr<VideoCanvas> _canvas;
    const std::unique_ptr<PlaybackControl> _control;
    mutable std::mutex _mutex;
    std::shared_ptr<HMediaStreamSource> _source;
    bool _bDisposed = false;
    std::unique_ptr<PlayerThread> _thread;
};
