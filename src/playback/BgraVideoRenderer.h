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

    /// How many pictures have been converted on the calling thread, by any renderer.
    static std::uint64_t ConvertedOnThisThread();

private:
    struct Scaler;
    void EnsureScaler(const Picture& picture, QSize size);

    Quality _quality;
    std::unique_ptr<Scaler> _scaler;
};
