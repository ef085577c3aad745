#pragma once

#include <QImage>
#include <memory>

#include "playback/Picture.h"

/// Converts and scales pictures to BGRA, reusing its scaler and its bitmaps. For one thread at a time.
class BgraVideoRenderer {
public:
    enum class Quality {
        Fast,  ///< for every picture of a stream: libyuv's bilinear where it has the format
        Best,  ///< for stills: swscale's bilinear, which averages what it shrinks
    };

    explicit BgraVideoRenderer(Quality quality);
    ~BgraVideoRenderer();

    /// The result is the caller's own: its memory is used again only when the last copy of it is gone.
    QImage ToBGRA(const Picture& picture, QSize size);

    /// The picture scaled to that size in its own layout, for `ConvertInto`: where it is drawn by converting it into
    /// the window, the cell's picture is never made into a bitmap of its own. Null where libyuv lacks the layout or
    /// the size stays the same.
    PicturePtr Scale(const Picture& picture, QSize size);

    /// Whether `ConvertInto` takes this picture: one of the layouts that libyuv converts.
    static bool ConvertsInPlace(const Picture& picture);
    /// Converts a part of the picture at its own size into 32-bit BGRA at `to`, writing nothing beyond that part's
    /// pixels. False, with nothing written, for a layout that libyuv lacks or a part beyond the picture.
    static bool ConvertInto(const Picture& picture, QRect part, std::uint8_t* to, int iLineSize);

private:
    struct Scaler;
    void EnsureScaler(const Picture& picture, QSize size);

    Quality _quality;
    std::unique_ptr<Scaler> _scaler;
};
