#include "playback/VideoSurface.h"

#include <QQuickWindow>
#include <QSGImageNode>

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
    _canvas->SetViewport({pixels, _stretch, dZoom,
                          QQuickWindow::graphicsApi() == QSGRendererInterface::Software ||
                              QQuickWindow::sceneGraphBackend() == "software"});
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

    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (std::exchange(_bNewImage, false) || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(_frame.image, QQuickWindow::TextureIsOpaque));
    }

    // Cutting the picture here spares the scene graph a clip.
    const auto toImage = QTransform::fromScale(double(_frame.image.width()) / placed.width(),
                                               double(_frame.image.height()) / placed.height());
    node->setSourceRect(toImage.mapRect(visible.translated(-placed.topLeft())));
    node->setRect(QRectF(visible.topLeft() / dRatio, visible.size() / dRatio));
    return node;
}
