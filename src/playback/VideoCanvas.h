#pragma once

#include <QMetaType>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "playback/BgraVideoRenderer.h"
#include "playback/Picture.h"
#include "playback/Stretch.h"

/// Where a stream's pictures go: decoding threads present them, and a `VideoSurface` shows them. It is shared-owned
/// (make it with `std::make_shared`), so decoder and surface may each outlive the other. Of the pictures not yet
/// shown only the newest is kept. Any thread may call it.
class VideoCanvas : public std::enable_shared_from_this<VideoCanvas> {
public:
    /// What the surface has room for. An empty size means that nobody is looking, and nothing is scaled.
    struct Viewport {
        QSize size;  ///< in device pixels
        Stretch stretch = Stretch::Uniform;
        double dZoom = 1;
        bool bEnlarge = false;  ///< the surface cannot enlarge pictures cheaply itself

        bool operator==(const Viewport&) const = default;
    };

    /// A picture ready to be drawn.
    struct Frame {
        QImage image;
        QSize pictureSize;
    };

    /// Scales and converts the picture to the viewport, on the calling thread, and offers it to the surface. Returns
    /// how many pictures in a row have now been replaced before they were shown.
    int Present(PicturePtr picture);

    /// Removes the picture.
    void Clear();

    /// The last picture presented, at full size: for snapshots and thumbnails. Null before the first.
    PicturePtr LastPicture() const;

    /// Pictures presented so far, and how many of them the surface has drawn.
    std::uint64_t PresentedCount() const;
    std::uint64_t ShownCount() const;

    /// For the surface: `onFrame` is called, on any thread and under a lock, when there is a new frame to take.
    void SetListener(const void* surface, std::function<void()> onFrame);
    /// Does nothing when another surface has taken over since.
    void RemoveListener(const void* surface);
    void SetViewport(const Viewport& viewport);
    Frame TakeFrame();

private:
    void Render();

    mutable std::mutex _mutex;
    const void* _surface = nullptr;
    std::function<void()> _onFrame;
    Viewport _viewport;
    PicturePtr _picture;
    Frame _frame;
    std::uint64_t _iPresented = 0;
    std::uint64_t _iShown = 0;
    std::uint64_t _iFrameNumber = 0;  // which of the presented pictures is in _frame
    std::uint64_t _iTakenNumber = 0;

    std::mutex _renderMutex;  // taken before _mutex; the UI thread never waits for it
    BgraVideoRenderer _renderer{BgraVideoRenderer::Quality::Fast};
    std::atomic<bool> _bRenderQueued = false;
};

Q_DECLARE_METATYPE(std::shared_ptr<VideoCanvas>)
