#include "playback/VideoCanvas.h"

#include <QThreadPool>

#include "platform/Async.h"

namespace {

std::int64_t Area(QSize size) {
    return std::int64_t(size.width()) * size.height();
}

/// How many pixels of a picture the surface should be given.
QSize ImageSize(QSize picture, const VideoCanvas::Viewport& viewport) {
    const QSize placed = PlacePicture(picture, viewport.size, viewport.stretch).size();
    const QSize useful = (placed * std::max(1.0, viewport.dZoom)).boundedTo(picture);
    // A sliver of a picture that covers the whole viewport would be enormous, and nearly all of it cut off.
    const bool bEnlarge = viewport.bEnlarge && Area(placed) <= 2 * Area(viewport.size);
    return bEnlarge ? useful.expandedTo(placed) : useful;
}

}  // namespace

int VideoCanvas::Present(PicturePtr picture) {
    int iUnshown = 0;
    {
        const std::scoped_lock lock(_mutex);
        _picture.swap(picture);
        if (_viewport.size.isEmpty()) _iTakenNumber = _iPresented;
        iUnshown = static_cast<int>(_iPresented++ - _iTakenNumber);
    }
    Render();
    return iUnshown;
}

void VideoCanvas::Render() {
    const std::scoped_lock rendering(_renderMutex);
    std::unique_lock lock(_mutex);
    if (!_picture || _viewport.size.isEmpty()) return;
    const PicturePtr picture = _picture;
    const std::uint64_t iNumber = _iPresented;
    const QSize size = ImageSize(picture->Size(), _viewport);
    lock.unlock();

    // Here, on the decoding thread (or the pool's, for a new viewport), and never where the window is drawn.
    Frame frame{_renderer.ToBGRA(*picture, size), picture->Size()};

    lock.lock();
    if (!_picture) return;  // cleared meanwhile
    _frame = std::move(frame);
    _iFrameNumber = iNumber;
    if (_onFrame) _onFrame();
}

void VideoCanvas::Clear() {
    const std::scoped_lock lock(_mutex);
    _picture.reset();
    _frame = {};
    if (_onFrame) _onFrame();
}

PicturePtr VideoCanvas::LastPicture() const {
    const std::scoped_lock lock(_mutex);
    return _picture;
}

std::uint64_t VideoCanvas::PresentedCount() const {
    const std::scoped_lock lock(_mutex);
    return _iPresented;
}

std::uint64_t VideoCanvas::ShownCount() const {
    const std::scoped_lock lock(_mutex);
    return _iShown;
}

void VideoCanvas::SetListener(const void* surface, std::function<void()> onFrame) {
    const std::scoped_lock lock(_mutex);
    _surface = surface;
    _onFrame = std::move(onFrame);
}

void VideoCanvas::RemoveListener(const void* surface) {
    const std::scoped_lock lock(_mutex);
    if (_surface != surface) return;
    _onFrame = nullptr;
    _viewport = {};
}

void VideoCanvas::SetViewport(const Viewport& viewport) {
    {
        const std::scoped_lock lock(_mutex);
        if (std::exchange(_viewport, viewport) == viewport || !_picture || viewport.size.isEmpty()) return;
    }
    // A paused or slow stream brings no new picture soon, so the last one is scaled again.
    if (_bRenderQueued.exchange(true)) return;
    QThreadPool::globalInstance()->start([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->_bRenderQueued = false;
            Guarded([&] { self->Render(); });
        }
    });
}

VideoCanvas::Frame VideoCanvas::TakeFrame() {
    const std::scoped_lock lock(_mutex);
    if (_iFrameNumber > _iTakenNumber) {
        _iTakenNumber = _iFrameNumber;
        ++_iShown;
    }
    return _frame;
}
