#include "playback/BgraVideoRenderer.h"

#include <map>
#include <mutex>
#include <optional>

#include <libyuv/convert_argb.h>
#include <libyuv/row.h>

#include "playback/BitmapPool.h"
#include "playback/FFmpeg.h"
#include "playback/Picture.h"
#include "playback/PlaneScaler.h"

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

/// The 8-bit layouts that libyuv scales and converts; swscale does the others.
enum class Layout { Other, I420, I422, I444, NV12 };

/// Which of swscale's coefficients a colour space takes: those of BT.709 for BT.709, SMPTE 240M and RGB, of BT.2020
/// for both of its kinds, and of BT.601 for everything else.
enum class Matrix { BT601, BT709, BT2020 };

Matrix MatrixOf(int iColorSpace) {
    switch (iColorSpace) {
        case AVCOL_SPC_RGB:
        case AVCOL_SPC_BT709:
        case AVCOL_SPC_SMPTE240M: return Matrix::BT709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return Matrix::BT2020;
        default: return Matrix::BT601;
    }
}

#if defined(__aarch64__) || defined(__arm__)
/// libyuv's own coefficients, which cap the blue factor at 2: limited-range BT.709 and BT.2020 would leave saturated
/// blues up to 8 levels short, so those keep swscale.
bool ConvertsExactly(Matrix matrix, bool bFullRange) {
    return bFullRange || matrix == Matrix::BT601;
}

const libyuv::YuvConstants& ConstantsFor(Matrix matrix, bool bFullRange) {
    switch (matrix) {
        case Matrix::BT709: return bFullRange ? libyuv::kYuvF709Constants : libyuv::kYuvH709Constants;
        case Matrix::BT2020: return bFullRange ? libyuv::kYuvV2020Constants : libyuv::kYuv2020Constants;
        case Matrix::BT601: break;
    }
    return bFullRange ? libyuv::kYuvJPEGConstants : libyuv::kYuvI601Constants;
}
#else
bool ConvertsExactly(Matrix, bool) {
    return true;
}

/// The factors of a matrix: of its red and of its blue in the brightness.
std::pair<double, double> WeightsOf(Matrix matrix) {
    switch (matrix) {
        case Matrix::BT709: return {0.2126, 0.0722};
        case Matrix::BT2020: return {0.2627, 0.0593};
        case Matrix::BT601: break;
    }
    return {0.299, 0.114};
}

/// Coefficients of our own in libyuv's layout for these processors: its own cap the blue factor at 2 (in 1/64ths,
/// 128), which leaves the saturated blues of limited-range BT.709 and BT.2020 up to 8 levels short, while its
/// arithmetic takes the exact 135 and 137 within a level.
struct Coefficients {
    alignas(64) libyuv::YuvConstants constants{};

    Coefficients(Matrix matrix, bool bFullRange) {
        const auto [dKr, dKb] = WeightsOf(matrix);
        const double dKg = 1 - dKr - dKb;
        const double dLuma = bFullRange ? 1 : 255.0 / 219;
        const double dChroma = bFullRange ? 1 : 255.0 / 224;
        const auto sixtyFourths = [](double dFactor) { return std::uint8_t(std::lround(64 * dFactor)); };
        const std::uint8_t iUToB = sixtyFourths(2 * (1 - dKb) * dChroma);
        const std::uint8_t iUToG = sixtyFourths(2 * (1 - dKb) * dKb / dKg * dChroma);
        const std::uint8_t iVToG = sixtyFourths(2 * (1 - dKr) * dKr / dKg * dChroma);
        const std::uint8_t iVToR = sixtyFourths(2 * (1 - dKr) * dChroma);
        for (std::size_t i = 0; i < std::size(constants.kUVToB); i += 2) {
            constants.kUVToB[i] = iUToB;
            constants.kUVToG[i] = iUToG;
            constants.kUVToG[i + 1] = iVToG;
            constants.kUVToR[i + 1] = iVToR;
        }
        // Brightness is spread from 8 to 16 bits (times 257) before it is multiplied, and half a level is added.
        const auto iYToRgb = std::int16_t(std::lround(dLuma * 64 * 65536 / 257));
        const auto iBias = std::int16_t(bFullRange ? 32 : std::lround(-16 * dLuma * 64) + 32);
        std::fill(std::begin(constants.kYToRgb), std::end(constants.kYToRgb), iYToRgb);
        std::fill(std::begin(constants.kYBiasToRgb), std::end(constants.kYBiasToRgb), iBias);
    }
};

const libyuv::YuvConstants& ConstantsFor(Matrix matrix, bool bFullRange) {
    static const std::array<Coefficients, 6> all{
        Coefficients(Matrix::BT601, false), Coefficients(Matrix::BT601, true),   Coefficients(Matrix::BT709, false),
        Coefficients(Matrix::BT709, true),  Coefficients(Matrix::BT2020, false), Coefficients(Matrix::BT2020, true)};
    return all[2 * std::size_t(matrix) + bFullRange].constants;
}
#endif

Layout LayoutOf(const Conversion& conversion, BgraVideoRenderer::Quality quality) {
    // Stills are rare, and swscale's bilinear averages what it shrinks, where libyuv's average, its box filter, comes
    // out up to 4 levels too dark. Its bilinear lowers the colours of NV12 by 1/128 when it changes their size.
    if (quality == BgraVideoRenderer::Quality::Best) return Layout::Other;
    if (!ConvertsExactly(MatrixOf(conversion.iMatrix), conversion.bFullRange)) return Layout::Other;
    const bool bSameSize = conversion.from == conversion.to;
    switch (conversion.format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P: return Layout::I420;
        case AV_PIX_FMT_YUV422P:
        case AV_PIX_FMT_YUVJ422P: return Layout::I422;
        case AV_PIX_FMT_YUV444P:
        case AV_PIX_FMT_YUVJ444P: return Layout::I444;
        case AV_PIX_FMT_NV12: return bSameSize ? Layout::NV12 : Layout::Other;
        default: return Layout::Other;
    }
}

/// What swscale is asked for. Scaling to an odd width takes its slow path, three times as long, so a fast scaler
/// makes one column more, which the image leaves out: 1/(width + 1) of the picture is cut off at the right. A picture
/// that keeps its size is only converted, and whole.
QSize ScaledSize(QSize from, QSize size, BgraVideoRenderer::Quality quality) {
    const bool bOdd = size.width() % 2 != 0;
    const bool bWiden = quality == BgraVideoRenderer::Quality::Fast && bOdd && from != size;
    return bWiden ? QSize(size.width() + 1, size.height()) : size;
}

constexpr int kAlignment = 64;

/// Three planes of 8-bit samples; NV12 keeps both colours in the second.
struct Planes {
    std::array<std::uint8_t*, 3> data{};
    std::array<int, 3> lineSizes{};
};

/// Pools of buffers of one size, which all renderers share.
std::shared_ptr<BitmapPool> SharedPool(std::size_t iSize) {
    static std::mutex mutex;
    static std::map<std::size_t, std::weak_ptr<BitmapPool>> pools;
    const std::scoped_lock lock(mutex);
    std::erase_if(pools, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<BitmapPool>& weak = pools[iSize];
    std::shared_ptr<BitmapPool> pool = weak.lock();
    if (!pool) weak = pool = BitmapPool::Make(iSize);
    return pool;
}

Planes PlanesOf(const AVFrame& frame) {
    return {{frame.data[0], frame.data[1], frame.data[2]}, {frame.linesize[0], frame.linesize[1], frame.linesize[2]}};
}

/// Pictures of a cell's size, in one of the three planar layouts, that each plane is scaled into by libyuv's bilinear
/// filter, which comes nearer an average of the area than swscale's fast bilinear, in half its time or less. Their
/// buffers come from a pool that all renderers share, so the cells of a wall, all of one size, need no more of them
/// than convert at the same moment.
class ScaledPicture {
public:
    ScaledPicture(Layout layout, QSize from, QSize size) {
        const auto chroma = [&](QSize of) {
            return QSize(layout == Layout::I444 ? of.width() : (of.width() + 1) / 2,
                         layout == Layout::I420 ? (of.height() + 1) / 2 : of.height());
        };
        for (std::size_t i = 0; i < 3; ++i) {
            const QSize plane = i == 0 ? size : chroma(size);
            _scalers.emplace_back(i == 0 ? from : chroma(from), plane);
            _lineSizes[i] = FFALIGN(plane.width(), kAlignment);
            _offsets[i] = _iTotal;
            _iTotal += std::size_t(_lineSizes[i]) * plane.height();
        }
        _pool = SharedPool(_iTotal);
    }

    /// Scales the planes of a picture of the size it was made for into those of this one.
    void ScaleInto(const Planes& from, const Planes& to) const {
        for (std::size_t i = 0; i < 3; ++i)
            _scalers[i].Scale(from.data[i], from.lineSizes[i], to.data[i], to.lineSizes[i]);
    }

    /// A buffer of the pool for as long as it lives.
    class Lent {
    public:
        explicit Lent(const ScaledPicture& picture) : _picture(picture), _buffer(picture._pool->Take()) {}
        ~Lent() { _picture._pool->Return(_buffer); }
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;

        Planes Get() const { return _picture.PlanesIn(_buffer); }

    private:
        const ScaledPicture& _picture;
        std::uint8_t* const _buffer;
    };

private:
    Planes PlanesIn(std::uint8_t* buffer) const {
        Planes planes{{}, _lineSizes};
        for (std::size_t i = 0; i < 3; ++i) planes.data[i] = buffer + _offsets[i];
        return planes;
    }

    std::vector<PlaneScaler> _scalers;
    std::array<int, 3> _lineSizes{};
    std::array<std::size_t, 3> _offsets{};
    std::size_t _iTotal = 0;
    std::shared_ptr<BitmapPool> _pool;
};

/// Converts planes in a layout that libyuv has into 32-bit BGRA; libyuv's result, 0 when it went well.
int ConvertPlanes(Layout layout, const Planes& from, const libyuv::YuvConstants& constants, std::uint8_t* to,
                  int iLineSize, QSize size) {
    if (layout == Layout::NV12) {
        return libyuv::NV12ToARGBMatrix(from.data[0], from.lineSizes[0], from.data[1], from.lineSizes[1], to, iLineSize,
                                        &constants, size.width(), size.height());
    }
    const auto convert = layout == Layout::I420   ? libyuv::I420ToARGBMatrix
                         : layout == Layout::I422 ? libyuv::I422ToARGBMatrix
                                                  : libyuv::I444ToARGBMatrix;
    return convert(from.data[0], from.lineSizes[0], from.data[1], from.lineSizes[1], from.data[2], from.lineSizes[2],
                   to, iLineSize, &constants, size.width(), size.height());
}

}  // namespace

struct BgraVideoRenderer::Scaler {
    Conversion conversion;
    int iLineSize;
    std::shared_ptr<BitmapPool> bitmaps;
    // Either swscale's context, or libyuv's coefficients and, when the size changes, the picture between.
    FFmpeg::Ptr<SwsContext> context;
    Layout layout = Layout::Other;
    const libyuv::YuvConstants* constants = nullptr;
    std::unique_ptr<ScaledPicture> scaled;

    void Convert(const AVFrame& frame, std::uint8_t* bitmap) const;
};

BgraVideoRenderer::BgraVideoRenderer(Quality quality) : _quality(quality) {}

BgraVideoRenderer::~BgraVideoRenderer() = default;

void BgraVideoRenderer::EnsureScaler(const Picture& picture, QSize size) {
    const Conversion conversion = Describe(picture, size);
    if (_scaler && _scaler->conversion == conversion) return;
    _scaler.reset();

    auto scaler = std::make_unique<Scaler>(Scaler{conversion, 0, nullptr});
    scaler->layout = LayoutOf(conversion, _quality);
    QSize scaled = size;
    int iExtraRows = 0;
    if (scaler->layout != Layout::Other) {
        scaler->constants = &ConstantsFor(MatrixOf(conversion.iMatrix), conversion.bFullRange);
        if (conversion.from != size)
            scaler->scaled = std::make_unique<ScaledPicture>(scaler->layout, conversion.from, size);
    } else {
        const int iFlags = _quality == Quality::Fast ? SWS_FAST_BILINEAR : SWS_BILINEAR;
        scaled = ScaledSize(conversion.from, size, _quality);
        scaler->context = FFmpeg::Own(
            sws_getContext(conversion.from.width(), conversion.from.height(), conversion.format, scaled.width(),
                           scaled.height(), AV_PIX_FMT_RGB32, iFlags, nullptr, nullptr, nullptr),
            "Could not create FFmpeg scaling context.");
        constexpr int kUnchanged = 1 << 16;
        const int* coefficients = sws_getCoefficients(conversion.iMatrix);
        sws_setColorspaceDetails(scaler->context.get(), coefficients, conversion.bFullRange, coefficients, 1, 0,
                                 kUnchanged, kUnchanged);
        // swscale writes whole blocks of pixels, also at the end of a line.
        iExtraRows = 1;
    }

    scaler->iLineSize = FFALIGN(scaled.width(), 32) * 4;
    scaler->bitmaps = BitmapPool::Make(std::size_t(scaler->iLineSize) * (scaled.height() + iExtraRows));
    _scaler = std::move(scaler);
}

void BgraVideoRenderer::Scaler::Convert(const AVFrame& frame, std::uint8_t* bitmap) const {
    Planes from = PlanesOf(frame);
    std::optional<ScaledPicture::Lent> lent;
    if (scaled) {
        const Planes to = lent.emplace(*scaled).Get();
        scaled->ScaleInto(from, to);
        from = to;
    }
    const int iResult = ConvertPlanes(layout, from, *constants, bitmap, iLineSize, conversion.to);
    if (iResult != 0) throw Error(ErrorKind::Other, QString("Could not convert the picture. Result=%1").arg(iResult));
}

namespace {

thread_local std::uint64_t tConverted = 0;

/// What a picture's image holds of its buffer.
struct Loan {
    std::shared_ptr<BitmapPool> pool;
    std::uint8_t* buffer;
};

}  // namespace

std::uint64_t BgraVideoRenderer::ConvertedOnThisThread() {
    return tConverted;
}

QImage BgraVideoRenderer::ToBGRA(const Picture& picture, QSize size) {
    ++tConverted;
    EnsureScaler(picture, size);
    auto loan = std::make_unique<Loan>(Loan{_scaler->bitmaps, nullptr});
    loan->buffer = loan->pool->Take();

    const AVFrame& frame = picture.Frame();
    try {
        if (_scaler->context) {
            const std::array<std::uint8_t*, 4> planes{loan->buffer};
            const std::array<int, 4> lineSizes{_scaler->iLineSize};
            const int iResult = sws_scale(_scaler->context.get(), frame.data, frame.linesize, 0, frame.height,
                                          planes.data(), lineSizes.data());
            if (iResult <= 0) throw Error(ErrorKind::Other, QString("sws_scale failed. Result=%1").arg(iResult));
        } else {
            _scaler->Convert(frame, loan->buffer);
        }
    } catch (...) {
        loan->pool->Return(loan->buffer);
        throw;
    }

    return QImage(
        loan->buffer, size.width(), size.height(), _scaler->iLineSize, QImage::Format_RGB32,
        [](void* given) {
            const std::unique_ptr<Loan> returned(static_cast<Loan*>(given));
            returned->pool->Return(returned->buffer);
        },
        loan.release());
}
