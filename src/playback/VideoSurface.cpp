#include "playback/VideoSurface.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/// Copies a line of pixels into the window's buffer, which the display reads next and this process does not: past the
/// processor's caches, which spares it reading each line of the buffer before it overwrites it.
void CopyLine(const std::uint8_t* from, std::uint8_t* to, std::size_t iBytes) {
#if defined(__SSE2__)
    const std::size_t iHead = std::min(iBytes, (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16);
    std::memcpy(to, from, iHead);
    std::size_t i = iHead;
    for (; i + 64 <= iBytes; i += 64) {
        const auto* source = reinterpret_cast<const __m128i*>(from + i);
        auto* target = reinterpret_cast<__m128i*>(to + i);
        const __m128i a = _mm_loadu_si128(source), b = _mm_loadu_si128(source + 1);
        const __m128i c = _mm_loadu_si128(source + 2), d = _mm_loadu_si128(source + 3);
        _mm_stream_si128(target, a);
        _mm_stream_si128(target + 1, b);
        _mm_stream_si128(target + 2, c);
        _mm_stream_si128(target + 3, d);
    }
    std::memcpy(to + i, from + i, iBytes - i);
#else
    std::memcpy(to, from, iBytes);
#endif
}

/// Puts an opaque image into the painter's image where it lands pixel for pixel, as `drawImage` would, in one pass of
/// its own. False where the painter must draw it: scaled, turned, faded, between pixels, or onto another device.
bool CopyInto(QPainter& painter, const QImage& image, const QRectF& source, const QRectF& target) {
    if (painter.device()->devType() != QInternal::Image || painter.opacity() < 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto& device = *static_cast<QImage*>(painter.device());
    const bool bSameFormat =
        device.format() == QImage::Format_RGB32 || device.format() == QImage::Format_ARGB32_Premultiplied;
    if (!bSameFormat || image.format() != QImage::Format_RGB32 || device.devicePixelRatio() != 1 ||
        !device.isDetached())
        return false;
    const QTransform transform = painter.deviceTransform();
    const QRectF placed = transform.mapRect(target);
    const QRect whole = placed.toRect();
    const bool bWhole = transform.type() <= QTransform::TxTranslate && QRectF(whole) == placed &&
                        QRectF(source.toRect()) == source && source.size() == placed.size();
    if (!bWhole) return false;

    QRegion region = QRegion(whole) & device.rect();
    // The painter's clip is in the coordinates that its transform takes to the image's.
    if (painter.hasClipping()) region &= transform.map(painter.clipRegion());
    const QPoint offset = source.toRect().topLeft() - whole.topLeft();
    const std::uint8_t* const from = image.constBits();
    std::uint8_t* const to = device.bits();
    for (const QRect& rect : region) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            CopyLine(from + (y + offset.y()) * image.bytesPerLine() + 4 * (rect.left() + offset.x()),
                     to + y * device.bytesPerLine() + 4 * rect.left(), 4 * std::size_t(rect.width()));
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
    return true;
}

/// Draws the canvas's bitmap with the software scene graph, straight from that image: an image node would first copy
/// every picture into a pixmap of its own. A bitmap that lands pixel for pixel is copied into the window's buffer;
/// scaling, turning and fading are left to the painter.
class BitmapNode : public QSGRenderNode {
public:
    explicit BitmapNode(QQuickWindow& window) : _window(window) {}

    /// The part of the image, in its own pixels, and where it goes, in the item's.
    void Set(const QImage& image, const QRectF& source, const QRectF& target) {
        if (image.cacheKey() == _image.cacheKey() && source == _source && target == _target) return;
        _image = image;
        _source = source;
        _target = target;
        markDirty(DirtyMaterial);
    }

    RenderingFlags flags() const override {
        // Faded, it lets what lies below show through, which must then be drawn first.
        return inheritedOpacity() < 1 ? BoundedRectRendering : BoundedRectRendering | OpaqueRendering;
    }
    QRectF rect() const override { return _target; }

    void render(const RenderState* state) override {
        auto* painter = static_cast<QPainter*>(
            _window.rendererInterface()->getResource(&_window, QSGRendererInterface::PainterResource));
        if (!painter || _image.isNull()) return;
        painter->resetTransform();
        if (const QRegion* clip = state->clipRegion()) painter->setClipRegion(*clip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        if (CopyInto(*painter, _image, _source, _target)) return;
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(_target, _image, _source);
    }

private:
    QQuickWindow& _window;
    QImage _image;
    QRectF _source;
    QRectF _target;
};

}  // namespace

VideoSurface::VideoSurface(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

VideoSurface::~VideoSurface() {
    Detach();
}

QVariant VideoSurface::CanvasVariant() const {
    return QVariant::fromValue(_canvas);
}

void VideoSurface::SetCanvasVariant(const QVariant& canvas) {
    SetCanvas(canvas.value<std::shared_ptr<VideoCanvas>>());
}

void VideoSurface::SetCanvas(std::shared_ptr<VideoCanvas> canvas) {
    if (canvas == _canvas) return;
    Detach();
    _canvas = std::move(canvas);
    if (_canvas) {
        _canvas->SetListener(this, [this] {
            // One queued call at most, however slow the UI thread is.
            if (!_bUpdateQueued.exchange(true)) {
                QMetaObject::invokeMethod(this, &VideoSurface::RequestFrame, Qt::QueuedConnection);
            }
        });
    }
    UpdateViewport();
    RequestFrame();
    emit canvasChanged();
}

void VideoSurface::Detach() {
    if (_canvas) _canvas->RemoveListener(this);
}

void VideoSurface::SetStretch(Stretch stretch) {
    if (std::exchange(_stretch, stretch) == stretch) return;
    UpdateViewport();
    emit stretchChanged();
}

void VideoSurface::SetZoom(double dZoom) {
    if (std::exchange(_dZoom, dZoom) == dZoom) return;
    UpdateViewport();
    emit zoomChanged();
}

void VideoSurface::RequestFrame() {
    _bUpdateQueued = false;
    polish();
    // Marked here rather than while the window polishes: an item marked then makes the software scene graph draw
    // one more frame, with nothing new in it, after every picture.
    update();
}

// Runs once before each frame that the window draws, so it is the newest picture that gets taken.
void VideoSurface::updatePolish() {
    const auto old = std::exchange(_frame, _canvas ? _canvas->TakeFrame() : VideoCanvas::Frame{});
    if (old.image.cacheKey() == _frame.image.cacheKey()) return;
    _bNewImage = true;
    if (old.pictureSize != _frame.pictureSize) emit pictureSizeChanged();
}

bool VideoSurface::IsSoftware() const {
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software ||
           QQuickWindow::sceneGraphBackend() == "software";
}

double VideoSurface::PixelRatio() const {
    return window() ? window()->effectiveDevicePixelRatio() : 1;
}

void VideoSurface::UpdateViewport() {
    update();
    if (!_canvas) return;
    // Nobody can zoom so far that more pixels would help.
    const double dZoom = std::clamp(_dZoom, 1.0, 64.0);
    const QSize pixels = isVisible() && window() ? (size() * PixelRatio()).toSize() : QSize();
    // The software scene graph would enlarge on the UI thread.
    _canvas->SetViewport({pixels, _stretch, dZoom, IsSoftware()});
}

void VideoSurface::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) UpdateViewport();
}

void VideoSurface::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged || change == ItemDevicePixelRatioHasChanged) {
        UpdateViewport();
    }
}

QSGNode* VideoSurface::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    const double dRatio = PixelRatio();
    const QRect area(QPoint(), (size() * dRatio).toSize());
    const QRect placed = PlacePicture(_frame.pictureSize, area.size(), _stretch);
    const QRectF visible = placed & area;
    if (visible.isEmpty()) {
        delete oldNode;
        return nullptr;
    }

    // Cutting the picture here spares the scene graph a clip.
    const QSize imageSize = _frame.image.size();
    const auto toImage =
        QTransform::fromScale(double(imageSize.width()) / placed.width(), double(imageSize.height()) / placed.height());
    const QRectF source = toImage.mapRect(visible.translated(-placed.topLeft()));
    const QRectF target(visible.topLeft() / dRatio, visible.size() / dRatio);

    if (IsSoftware()) {
        auto* node = dynamic_cast<BitmapNode*>(oldNode);
        if (!node) {
            delete oldNode;
            node = new BitmapNode(*window());
        }
        _bNewImage = false;
        node->Set(_frame.image, source, target);
        return node;
    }

    auto* node = dynamic_cast<QSGImageNode*>(oldNode);
    if (!node) {
        delete oldNode;
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (std::exchange(_bNewImage, false) || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(_frame.image, QQuickWindow::TextureIsOpaque));
    }
    node->setSourceRect(source);
    node->setRect(target);
    return node;
}
