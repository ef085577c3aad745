#include "playback/VideoSurface.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>

#include "platform/Async.h"

namespace {

/// Draws a picture, already of the size that it is drawn at, with the software scene graph by converting it straight
/// into the window's image: the decoding thread at most scales it, and the window is spared copying a whole bitmap
/// every picture. Where it is scaled further, turned or faded, the picture is converted once into an image of its own
/// and that is painted.
class PictureNode : public QSGRenderNode {
public:
    explicit PictureNode(QQuickWindow& window) : _window(window) {}

    /// The part of the picture in its own pixels, and where it goes, in the item's.
    void Set(PicturePtr picture, const QRectF& source, const QRectF& target) {
        if (picture == _picture && source == _source && target == _target) return;
        _picture = std::move(picture);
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
        if (!painter || !_picture) return;
        Guarded([&] {
            if (ConvertIntoWindow(*painter, state->clipRegion())) {
                _converted = {};
            } else {
                Paint(*painter, state->clipRegion());
            }
        });
    }

private:
    bool ConvertIntoWindow(QPainter& painter, const QRegion* clip) const {
        if (painter.device()->devType() != QInternal::Image || !clip || inheritedOpacity() < 1) return false;
        // The image that the painter draws on, whose pixels the scene graph's painter writes as they are.
        auto& image = *static_cast<QImage*>(painter.device());
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) {
            return false;
        }
        const double dRatio = image.devicePixelRatio();
        const QTransform toImage = matrix()->toTransform() * QTransform::fromScale(dRatio, dRatio);
        const QRectF mapped = toImage.mapRect(_target);
        const QRect target = mapped.toRect();
        const QRect source = _source.toRect();
        if (toImage.type() > QTransform::TxTranslate || QRectF(target) != mapped || QRectF(source) != _source ||
            target.size() != source.size() || !image.rect().contains(target) ||
            !BgraVideoRenderer::ConvertsInPlace(*_picture)) {
            return false;
        }
        // Only where the scene graph draws: what lies over the picture elsewhere is not drawn again.
        auto* pixels = const_cast<std::uint8_t*>(image.constBits());
        const QPoint toSource = source.topLeft() - target.topLeft();
        for (const QRect& part : QRegion(target) & QTransform::fromScale(dRatio, dRatio).map(*clip)) {
            BgraVideoRenderer::ConvertInto(
                *_picture, part.translated(toSource),
                pixels + std::ptrdiff_t(part.y()) * image.bytesPerLine() + std::ptrdiff_t(part.x()) * 4,
                int(image.bytesPerLine()));
        }
        return true;
    }

    void Paint(QPainter& painter, const QRegion* clip) {
        if (_converted.cacheKey() == 0 || _convertedFrom != _picture) {
            _converted = _renderer.ToBGRA(*_picture, _picture->Size());
            _convertedFrom = _picture;
        }
        painter.resetTransform();
        if (clip) painter.setClipRegion(*clip);
        painter.setTransform(matrix()->toTransform());
        painter.setOpacity(inheritedOpacity());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(_target, _converted, _source);
    }

    QQuickWindow& _window;
    PicturePtr _picture;
    QRectF _source;
    QRectF _target;
    BgraVideoRenderer _renderer{BgraVideoRenderer::Quality::Fast};
    QImage _converted;
    PicturePtr _convertedFrom;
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
    if (old.image.cacheKey() == _frame.image.cacheKey() && old.picture == _frame.picture) return;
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
    // The software scene graph would enlarge on the UI thread, and it draws a picture of its own size cheapest by
    // converting it into the window.
    const bool bSoftware = QQuickWindow::graphicsApi() == QSGRendererInterface::Software ||
                           QQuickWindow::sceneGraphBackend() == "software";
    _canvas->SetViewport({pixels, _stretch, dZoom, bSoftware, bSoftware && dZoom == 1});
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
    const QSize imageSize = _frame.picture ? _frame.picture->Size() : _frame.image.size();
    const auto toImage =
        QTransform::fromScale(double(imageSize.width()) / placed.width(), double(imageSize.height()) / placed.height());
    const QRectF source = toImage.mapRect(visible.translated(-placed.topLeft()));
    const QRectF target(visible.topLeft() / dRatio, visible.size() / dRatio);

    if (_frame.picture) {
        auto* node = dynamic_cast<PictureNode*>(oldNode);
        if (!node) {
            delete oldNode;
            node = new PictureNode(*window());
        }
        _bNewImage = false;
        node->Set(_frame.picture, source, target);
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
