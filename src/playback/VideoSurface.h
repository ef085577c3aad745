#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

#include "playback/VideoCanvas.h"

/// Shows the pictures of a `VideoCanvas`, with the software scene graph as well as with OpenGL. A model offers its
/// canvas as a property of type `std::shared_ptr<VideoCanvas>`:
///
///     VideoSurface { canvas: view.img; stretch: view.ImageStretch }
///
/// QML keeps such a value until its next garbage collection; where canvases come and go, call `SetCanvas` instead.
/// A canvas feeds one surface at a time.
class VideoSurface : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant canvas READ CanvasVariant WRITE SetCanvasVariant NOTIFY canvasChanged)
    Q_PROPERTY(Playback::Stretch stretch READ GetStretch WRITE SetStretch NOTIFY stretchChanged)
    /// By how much a transform magnifies the item (digital zoom), so that it is given enough pixels.
    Q_PROPERTY(double zoom READ Zoom WRITE SetZoom NOTIFY zoomChanged)
    /// The stream's own size; empty while there is no picture.
    Q_PROPERTY(QSize pictureSize READ PictureSize NOTIFY pictureSizeChanged)

public:
    explicit VideoSurface(QQuickItem* parent = nullptr);
    ~VideoSurface() override;

    void SetCanvas(std::shared_ptr<VideoCanvas> canvas);
    Stretch GetStretch() const { return _stretch; }
    void SetStretch(Stretch stretch);
    double Zoom() const { return _dZoom; }
    void SetZoom(double dZoom);
    QSize PictureSize() const { return _frame.pictureSize; }

signals:
    void canvasChanged();
    void stretchChanged();
    void zoomChanged();
    void pictureSizeChanged();

protected:
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QVariant CanvasVariant() const;
    void SetCanvasVariant(const QVariant& canvas);
    void Detach();
    void RequestFrame();
    void UpdateViewport();
    bool IsSoftware() const;
    double PixelRatio() const;

    std::shared_ptr<VideoCanvas> _canvas;
    VideoCanvas::Frame _frame;
    Stretch _stretch = Stretch::Uniform;
    double _dZoom = 1;
    bool _bNewImage = false;
    std::atomic<bool> _bUpdateQueued = false;
};

/// Gives QML the stretch modes as `Stretch.Uniform` and so on.
namespace StretchForQml {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Playback)
QML_NAMED_ELEMENT(Stretch)
}  // namespace StretchForQml
