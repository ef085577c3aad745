#include "playback/VideoSurface.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>

namespace {

/// Draws the canvas's bitmap with the software scene graph, straight from that image: an image node would first copy
/// every picture into a pixmap of its own. Scaling, turning and fading are left to the painter.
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
}

// Runs once before each frame that the window draws, so it is the newest picture that gets taken.
void VideoSurface::updatePolish() {
    const auto old = std::exchange(_frame, _canvas ? _canvas->TakeFrame() : VideoCanvas::Frame{});
    if (old.image.cacheKey() == _frame.image.cacheKey()) return;
    _bNewImage = true;
    update();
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
