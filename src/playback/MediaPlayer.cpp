/*
 * Runs a source on a playing thread that SetSource creates and that loops in PlayVideo or
 * PlayAudio. Play, Pause, volume and rate reach it through the shared PlaybackControl, without the
 * mutex; that guards the source, the thread and the disposed flag.
 */
#include "playback/MediaPlayer.h"

#include "playback/AudioPlayback.h"
#include "playback/HMediaStreamSource.h"
#include "playback/PlaybackControl.h"
#include "playback/PlayerThread.h"
#include "playback/VideoPlayback.h"

QString ToString(MediaPlaybackState state) {
    // In the order of the enum; a value outside it makes at() throw.
    static constexpr std::array kNames{"None", "Playing", "Paused"};
    return kNames.at(static_cast<std::size_t>(state));
}

MediaPlayer::MediaPlayer(std::shared_ptr<VideoCanvas> canvas)
    : _canvas(std::move(canvas)), _control(std::make_unique<PlaybackControl>()) {}

// The thread is the last member and so is destroyed first, while the control and canvas it uses
// still exist.
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::SetSource(std::shared_ptr<HMediaStreamSource> source) {
    std::unique_lock lock(_mutex);
    // Loops because another caller may have set a new thread while the lock was released.
    while (auto earlier = std::move(_thread)) {
        // The UI thread must not have to wait for the lock while a picture is being decoded.
        lock.unlock();
        earlier.reset();
        lock.lock();
    }
    _control->SetPlaying(false);
    _control->dRate = 1;
    _source = _bDisposed ? nullptr : source;
    if (!_source) return;

    if (source->VideoProperties()) {
        // The thread shares ownership of the source, so Dispose can let go of it while a sample is
        // still being played.
        _thread = std::make_unique<PlayerThread>("video player", [this, source](std::stop_token stop) {
            source->VideoStarting();
            PlayVideo(*source, *_control, _canvas.get(), stop);
        });
    } else {
        _thread = std::make_unique<PlayerThread>("audio player", [this, source](std::stop_token stop) {
            source->AudioStarting();
            PlayAudio(*source, *_control, stop);
        });
    }
}

bool MediaPlayer::HasSource() const {
    const std::scoped_lock lock(_mutex);
    return _source != nullptr;
}

void MediaPlayer::Play() {
    _control->SetPlaying(true);
}

void MediaPlayer::Pause() {
    if (!_control->SetPlaying(false)) return;
    std::unique_lock lock(_mutex);
    const auto source = _source;
    // The source is called without the lock, so that it may call this player in turn.
    lock.unlock();
    if (source && source->VideoProperties()) source->VideoPaused();
}

MediaPlaybackState MediaPlayer::PlaybackState() const {
    if (!HasSource()) return MediaPlaybackState::None;
    return _control->IsPlaying() ? MediaPlaybackState::Playing : MediaPlaybackState::Paused;
}

double MediaPlayer::Volume() const {
    return _control->dVolume;
}

void MediaPlayer::SetVolume(double dVolume) {
    // NaN would pass through clamp, so it is ignored and the earlier volume stays; 1.5 becomes 1.
    if (!std::isnan(dVolume)) _control->dVolume = std::clamp(dVolume, 0.0, 1.0);
}

bool MediaPlayer::IsMuted() const {
    return _control->bMuted;
}

void MediaPlayer::SetIsMuted(bool bMuted) {
    _control->bMuted = bMuted;
}

double MediaPlayer::PlaybackRate() const {
    return _control->dRate;
}

void MediaPlayer::SetPlaybackRate(double dRate) {
    if (!std::isnan(dRate)) _control->dRate = std::clamp(dRate, 0.25, 4.0);
}

void MediaPlayer::Dispose() {
    const std::scoped_lock lock(_mutex);
    _bDisposed = true;
    _source.reset();
    // Only asks the thread to stop. Its object remains until the next SetSource or the destructor.
    if (_thread) _thread->RequestStop();
}
