#pragma once

#include <functional>
#include <map>

#include "playback/EncodingProperties.h"
#include "playback/FfmpegVideoDecoder.h"
#include "playback/VideoSampleQueue.h"

class PlayerThread;
class VideoCanvas;

/// The "open-source decoder" that users can choose instead of the `MediaPlayer`: it never uses the graphics card,
/// shows each picture as soon as it is decoded, and goes on decoding while the view is paused.
class SoftwareVideoPlayer {
public:
    /// Both are called on the player's thread.
    struct Owner {
        std::function<bool()> IsPaused;
        std::function<void(QSize)> OnSizeChanged;
    };

    /// Throws when the decoder cannot be made. The canvas may be null.
    SoftwareVideoPlayer(const VideoEncodingProperties& properties, std::shared_ptr<VideoCanvas> canvas, Owner owner);
    ~SoftwareVideoPlayer();

    void Enqueue(std::shared_ptr<const SliceDataVideo> sample) { _queue.EnqueuePicture(std::move(sample)); }

    /// The last picture decoded, shown or not; null before the first.
    PicturePtr LastPicture() const;

    /// How often a picture found so many earlier ones still not shown.
    std::map<int, int> dictFrameRenderingWaitingCount() const;

private:
    void Run(std::stop_token stop);
    void Show(const PicturePtr& picture);

    FfmpegVideoDecoder _decoder;
    const std::shared_ptr<VideoCanvas> _canvas;
    const Owner _owner;
    VideoSampleQueue _queue;
    mutable std::mutex _mutex;
    PicturePtr _last;
    std::map<int, int> _waitingCounts;
    std::unique_ptr<PlayerThread> _thread;
};
