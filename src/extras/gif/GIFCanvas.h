#pragma once

#include <QImage>

#include "extras/gif/GIFStructure.h"

namespace GIF {

/// One frame as a rectangle of its own, with alpha 0 where it is transparent. Throws when its pixels are damaged.
QImage DecodeFrame(QByteArrayView abData, const Structure& structure, const ImageData& frame);

/// The logical screen, on which the frames are composed one over the other.
class Canvas {
public:
    /// Filled with the background colour. Throws for an absurd size.
    explicit Canvas(const Structure& structure);

    /// Disposes of the frame before, then draws what lies on the canvas of this one.
    void DrawFrame(const QImage& pixels, const ImageData& frame);

    const QImage& Image() const { return _image; }

private:
    void Dispose();

    QImage _image;
    QRgb _clrBackground;
    QRect _restoreArea;
    std::uint8_t _byteDisposalMethod = 0;
    QImage _previous;  // what lay in that area, for the method that restores it
};

}  // namespace GIF
