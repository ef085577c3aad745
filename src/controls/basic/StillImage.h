#pragma once

#include <QImage>
#include <QQuickItem>

/// Lets the QML tools know the type of properties that hold a picture.
struct ImageForQml {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QImage)
};

/// Shows a still `QImage` from a model: whole and centred, or with `bCrop` filling the item.
class StillImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ Image WRITE SetImage NOTIFY imageChanged)
    Q_PROPERTY(bool bEmpty READ IsEmpty NOTIFY imageChanged)
    Q_PROPERTY(bool bCrop MEMBER _bCrop NOTIFY cropChanged)

public:
    explicit StillImage(QQuickItem* parent = nullptr);

    QImage Image() const { return _image; }
    void SetImage(const QImage& image);
    bool IsEmpty() const { return _image.isNull(); }

signals:
    void imageChanged();
    void cropChanged();

private:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

    QImage _image;
    bool _bCrop = false;
    bool _bImageIsNew = false;
};
