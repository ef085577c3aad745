#include "playback/BgraVideoRenderer.h"

#include "playback/BitmapPool.h"
#include "playback/FFmpeg.h"
#include "playback/Picture.h"

namespace {

/// Everything that a scaler is made for.
struct Conversion {
    QSize from;
    QSize to;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int iMatrix = SWS_CS_DEFAULT;
    bool bFullRange = false;

    bool operator==(const Conversion&) const = default;
};

Conversion Describe(const Picture& picture, QSize size) {
    const AVFrame& frame = picture.Frame();
    // Streams that do not name their colours follow the custom for their size.
    const bool bHD709 = frame.colorspace == AVCOL_SPC_UNSPECIFIED && frame.height >= 720;
    return {picture.Size(), size, static_cast<AVPixelFormat>(frame.format),
            bHD709 ? SWS_CS_ITU709 : static_cast<int>(frame.colorspace), frame.color_range == AVCOL_RANGE_JPEG};
}

/// What the scaler is asked for. Scaling to an odd width takes the scaler's slow path, three times as long, so a fast
/// scaler makes one column more, which the image leaves out: 1/(width + 1) of the picture is cut off at the right.
QSize ScaledSize(QSize size, BgraVideoRenderer::Quality quality) {
    const bool bOdd = size.width() % 2 != 0;
    return quality == BgraVideoRenderer::Quality::Fast && bOdd ? QSize(size.width() + 1, size.height()) : size;
}

}  // namespace

struct BgraVideoRenderer::Scaler {
    Conversion conversion;
    int iLineSize;
    FFmpeg::Ptr<SwsContext> context;
    std::shared_ptr<BitmapPool> bitmaps;
};

BgraVideoRenderer::BgraVideoRenderer(Quality quality) : _quality(quality) {}

BgraVideoRenderer::~BgraVideoRenderer() = default;

void BgraVideoRenderer::EnsureScaler(const Picture& picture, QSize size) {
    const Conversion conversion = Describe(picture, size);
    if (_scaler && _scaler->conversion == conversion) return;
    _scaler.reset();

    const int iFlags = _quality == Quality::Fast ? SWS_FAST_BILINEAR : SWS_BILINEAR;
    const QSize scaled = ScaledSize(size, _quality);
    auto context =
        FFmpeg::Own(sws_getContext(conversion.from.width(), conversion.from.height(), conversion.format, scaled.width(),
                                   scaled.height(), AV_PIX_FMT_RGB32, iFlags, nullptr, nullptr, nullptr),
                    "Could not create FFmpeg scaling context.");
    constexpr int kUnchanged = 1 << 16;
    const int* coefficients = sws_getCoefficients(conversion.iMatrix);
    sws_setColorspaceDetails(context.get(), coefficients, conversion.bFullRange, coefficients, 1, 0, kUnchanged,
                             kUnchanged);

    // The scaler writes whole blocks of pixels, also at the end of a line.
    const int iLineSize = FFALIGN(scaled.width(), 32) * 4;
    auto bitmaps = BitmapPool::Make(std::size_t(iLineSize) * (scaled.height() + 1));
    _scaler.reset(new Scaler{conversion, iLineSize, std::move(context), std::move(bitmaps)});
}

namespace {

/// What a picture's image holds of its buffer.
struct Loan {
    std::shared_ptr<BitmapPool> pool;
    std::uint8_t* buffer;
};

}  // namespace

QImage BgraVideoRenderer::ToBGRA(const Picture& picture, QSize size) {
    EnsureScaler(picture, size);
    auto loan = std::make_unique<Loan>(Loan{_scaler->bitmaps, nullptr});
    loan->buffer = loan->pool->Take();
    const std::array<std::uint8_t*, 4> planes{loan->buffer};
    const std::array<int, 4> lineSizes{_scaler->iLineSize};

    const AVFrame& frame = picture.Frame();
    const int iResult =
        sws_scale(_scaler->context.get(), frame.data, frame.linesize, 0, frame.height, planes.data(), lineSizes.data());
    if (iResult <= 0) {
        loan->pool->Return(loan->buffer);
        throw Error(ErrorKind::Other, QString("sws_scale failed. Result=%1").arg(iResult));
    }

    return QImage(
        planes[0], size.width(), size.height(), lineSizes[0], QImage::Format_RGB32,
        [](void* given) {
            const std::unique_ptr<Loan> returned(static_cast<Loan*>(given));
            returned->pool->Return(returned->buffer);
        },
        loan.release());
}
