/*
 * Draws one picture through the scene graph, scaled with its proportions kept. A new picture, size
 * or crop setting asks for a repaint, and the texture is remade only for a new picture.
 */
#include "controls/basic/StillImage.h"

#include <QQuickWindow>
#include <QSGImageNode>

StillImage::StillImage(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    for (const auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged}) {
        connect(this, signal, this, &QQuickItem::update);
    }
    connect(this, &StillImage::cropChanged, this, &QQuickItem::update);
}

void StillImage::SetImage(const QImage& image) {
    // Equal cache keys mean the same shared pixels, so nothing needs uploading again.
    if (image.cacheKey() == _image.cacheKey()) return;
    _image = image;
    _bImageIsNew = true;
    update();
    emit imageChanged();
}

QSGNode* StillImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Owning the old node here deletes it when null is returned, as Qt requires.
    std::unique_ptr<QSGImageNode> node(static_cast<QSGImageNode*>(old));
    if (_image.isNull() || size().isEmpty()) return nullptr;

    if (std::exchange(_bImageIsNew, false) || !node) {
        node.reset(window()->createImageNode());
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(_image));
        node->setFiltering(QSGTexture::Linear);
    }

    // A 400x200 picture in a 100x100 item is shown 100x50, at y 25. With cropping, its middle
    // 200x200 fills the item.
    const auto centredIn = [](QSizeF shape, QRectF room) {
        QRectF fitted({}, shape.scaled(room.size(), Qt::KeepAspectRatio));
        fitted.moveCenter(room.center());
        return fitted;
    };
    node->setSourceRect(_bCrop ? centredIn(size(), _image.rect()) : _image.rect());
    node->setRect(_bCrop ? boundingRect() : centredIn(_image.size(), boundingRect()));
    return node.release();
}
