#include "playback/BgraVideoRenderer.h"

#include <map>
#include <mutex>
#include <optional>

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// libyuv's integer coefficients are too small for the blue of limited-range BT.709 and BT.2020, which would come out
/// up to 8 levels short; such pictures are widened to full range first.
bool WidensRange(Matrix matrix, bool bFullRange) {
    return !bFullRange && matrix != Matrix::BT601;
}

Layout LayoutOf(const Conversion& conversion, BgraVideoRenderer::Quality quality) {
    // Stills are rare, and swscale's bilinear averages what it shrinks, where libyuv's average, its box filter, comes
    // out up to 4 levels too dark. Its bilinear lowers the colours of NV12 by 1/128 when it changes their size.
    if (quality == BgraVideoRenderer::Quality::Best) return Layout::Other;
    // At its own size a limited-range HD picture costs libyuv and its widening more than swscale's conversion.
    const bool bSameSize = conversion.from == conversion.to;
    if (bSameSize && WidensRange(MatrixOf(conversion.iMatrix), conversion.bFullRange)) return Layout::Other;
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

const libyuv::YuvConstants& ConstantsFor(Matrix matrix, bool bFullRange) {
    switch (matrix) {
        case Matrix::BT709: return bFullRange ? libyuv::kYuvF709Constants : libyuv::kYuvH709Constants;
        case Matrix::BT2020: return bFullRange ? libyuv::kYuvV2020Constants : libyuv::kYuv2020Constants;
        case Matrix::BT601: break;
    }
    return bFullRange ? libyuv::kYuvJPEGConstants : libyuv::kYuvI601Constants;
}

/// Stretches limited-range samples, 16 to 235 for brightness and 16 to 240 for colour, to 0 to 255, in 1/128ths:
/// 149 for 255/219 and 146 for 255/224. Sixteen at a time where the processor can; the compiler alone does it at a
/// sixth of the speed.
template <bool bLuma>
void WidenRange(const std::uint8_t* from, int iFromLineSize, std::uint8_t* to, int iToLineSize, int iWidth,
                int iHeight) {
    constexpr int kGain = bLuma ? 149 : 146;
    for (int y = 0; y < iHeight; ++y, from += iFromLineSize, to += iToLineSize) {
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i gain = _mm_set1_epi16(kGain);
        const __m128i half = _mm_set1_epi16(64);
        const __m128i middle = _mm_set1_epi16(128);
        for (; x + 16 <= iWidth; x += 16) {
            __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            __m128i low;
            __m128i high;
            if constexpr (bLuma) {
                samples = _mm_subs_epu8(samples, _mm_set1_epi8(16));
                low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(samples, zero), gain), half), 7);
                high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(samples, zero), gain), half), 7);
            } else {
                low = _mm_sub_epi16(_mm_unpacklo_epi8(samples, zero), middle);
                high = _mm_sub_epi16(_mm_unpackhi_epi8(samples, zero), middle);
                low = _mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(low, gain), half), 7), middle);
                high = _mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(high, gain), half), 7), middle);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(low, high));
        }
#endif
        for (; x < iWidth; ++x) {
            const int iValue =
                bLuma ? ((std::max(from[x] - 16, 0) * kGain + 64) >> 7) : ((((from[x] - 128) * kGain + 64) >> 7) + 128);
            to[x] = std::uint8_t(std::clamp(iValue, 0, 255));
        }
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

/// The picture of a cell's size, in one of the three planar layouts, that libyuv scales into before it converts. A
/// renderer holds one only while it converts, so the cells of a wall, all of one size, need no more of them than
/// convert at the same moment.
class ScaledPicture {
public:
    ScaledPicture(Layout layout, QSize size) {
        const int iChromaWidth = layout == Layout::I444 ? size.width() : (size.width() + 1) / 2;
        const int iChromaHeight = layout == Layout::I420 ? (size.height() + 1) / 2 : size.height();
        _widths = {size.width(), iChromaWidth, iChromaWidth};
        _heights = {size.height(), iChromaHeight, iChromaHeight};
        std::size_t iTotal = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            _lineSizes[i] = FFALIGN(_widths[i], kAlignment);
            _offsets[i] = iTotal;
            iTotal += std::size_t(_lineSizes[i]) * _heights[i];
        }
        _pool = SharedPool(iTotal);
    }

    /// A buffer of the pool for as long as it lives.
    class Lent {
    public:
        explicit Lent(const ScaledPicture& picture) : _picture(picture), _buffer(picture._pool->Take()) {}
        ~Lent() { _picture._pool->Return(_buffer); }
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;

        Planes Get() const {
            Planes planes{{}, _picture._lineSizes};
            for (std::size_t i = 0; i < 3; ++i) planes.data[i] = _buffer + _picture._offsets[i];
            return planes;
        }

    private:
        const ScaledPicture& _picture;
        std::uint8_t* const _buffer;
    };

    const std::array<int, 3>& Widths() const { return _widths; }
    const std::array<int, 3>& Heights() const { return _heights; }

private:
    std::array<int, 3> _widths{};
    std::array<int, 3> _heights{};
    std::array<int, 3> _lineSizes{};
    std::array<std::size_t, 3> _offsets{};
    std::shared_ptr<BitmapPool> _pool;
};

}  // namespace

struct BgraVideoRenderer::Scaler {
    Conversion conversion;
    int iLineSize;
    std::shared_ptr<BitmapPool> bitmaps;
    // Either swscale's context, or libyuv's coefficients and, when the size changes, the picture between.
    FFmpeg::Ptr<SwsContext> context;
    Layout layout = Layout::Other;
    const libyuv::YuvConstants* constants = nullptr;
    bool bWiden = false;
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
        const Matrix matrix = MatrixOf(conversion.iMatrix);
        scaler->bWiden = WidensRange(matrix, conversion.bFullRange);
        scaler->constants = &ConstantsFor(matrix, conversion.bFullRange || scaler->bWiden);
        if (conversion.from != size) scaler->scaled = std::make_unique<ScaledPicture>(scaler->layout, size);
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
    Planes from{{frame.data[0], frame.data[1], frame.data[2]},
                {frame.linesize[0], frame.linesize[1], frame.linesize[2]}};
    const int iWidth = conversion.to.width();
    const int iHeight = conversion.to.height();
    int iResult = 0;
    std::optional<ScaledPicture::Lent> lent;
    if (scaled) {
        // Bilinear comes nearer an average of the area than swscale's fast bilinear, in half its time or less.
        const Planes to = lent.emplace(*scaled).Get();
        const auto scale = layout == Layout::I420   ? libyuv::I420Scale
                           : layout == Layout::I422 ? libyuv::I422Scale
                                                    : libyuv::I444Scale;
        iResult =
            scale(from.data[0], from.lineSizes[0], from.data[1], from.lineSizes[1], from.data[2], from.lineSizes[2],
                  conversion.from.width(), conversion.from.height(), to.data[0], to.lineSizes[0], to.data[1],
                  to.lineSizes[1], to.data[2], to.lineSizes[2], iWidth, iHeight, libyuv::kFilterBilinear);
        for (std::size_t i = 0; i < 3 && bWiden && iResult == 0; ++i) {
            (i == 0 ? WidenRange<true> : WidenRange<false>)(to.data[i], to.lineSizes[i], to.data[i], to.lineSizes[i],
                                                            scaled->Widths()[i], scaled->Heights()[i]);
        }
        from = to;
    }
    if (iResult == 0) {
        if (layout == Layout::NV12) {
            iResult = libyuv::NV12ToARGBMatrix(from.data[0], from.lineSizes[0], from.data[1], from.lineSizes[1], bitmap,
                                               iLineSize, constants, iWidth, iHeight);
        } else {
            const auto convert = layout == Layout::I420   ? libyuv::I420ToARGBMatrix
                                 : layout == Layout::I422 ? libyuv::I422ToARGBMatrix
                                                          : libyuv::I444ToARGBMatrix;
            iResult = convert(from.data[0], from.lineSizes[0], from.data[1], from.lineSizes[1], from.data[2],
                              from.lineSizes[2], bitmap, iLineSize, constants, iWidth, iHeight);
        }
    }
    if (iResult != 0) throw Error(ErrorKind::Other, QString("Could not scale the picture. Result=%1").arg(iResult));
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
