#include "playback/PlaneScaler.h"

#include <algorithm>
#include <array>

#include <libyuv/scale.h>
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define KESTROVE_SSSE3 __attribute__((target("ssse3")))
#endif

namespace {

/// The widest line that the filter of our own takes; a line of 8K takes libyuv.
constexpr int kWidest = 8192;

bool HasSsse3() {
#if defined(KESTROVE_SSSE3)
    static const bool bHas = __builtin_cpu_supports("ssse3");
    return bHas;
#else
    return false;
#endif
}

/// A ratio in 16.16 fixed point, as libyuv works it out.
int FixedDiv(int iNumerator, int iDenominator) {
    return int((std::int64_t(iNumerator) << 16) / iDenominator);
}

/// Asks for a line ahead of its use: the processor fetches lines ahead by itself only where they follow each other.
void Prefetch(const std::uint8_t* line, int iBytes) {
#if defined(KESTROVE_SSSE3)
    for (int i = 0; i < iBytes; i += 64) _mm_prefetch(reinterpret_cast<const char*>(line + i), _MM_HINT_T0);
#else
    (void)line;
    (void)iBytes;
#endif
}

/// Takes the middle sample of every three by three, as libyuv does for a plane of a third of the size: there its
/// bilinear filter only samples.
class Thirds {
public:
    static void Take(const std::uint8_t* from, int iFromLineSize, std::uint8_t* to, int iToLineSize, QSize size) {
        static const auto take = HasSsse3() ? TakeLineSsse3 : TakeLine;
        for (int y = 0; y < size.height(); ++y) {
            const std::uint8_t* line = from + std::ptrdiff_t(3 * y + 1) * iFromLineSize;
            if (y + 1 < size.height()) Prefetch(line + 3 * std::ptrdiff_t(iFromLineSize), 3 * size.width());
            take(line, to + std::ptrdiff_t(y) * iToLineSize, size.width());
        }
    }

private:
    static void TakeLine(const std::uint8_t* from, std::uint8_t* to, int iWidth) {
        for (int x = 0; x < iWidth; ++x) to[x] = from[3 * x + 1];
    }

#if defined(KESTROVE_SSSE3)
    /// Sixteen samples from 48 bytes at a time.
    KESTROVE_SSSE3 static void TakeLineSsse3(const std::uint8_t* from, std::uint8_t* to, int iWidth) {
        constexpr char kNone = char(0x80);
        const __m128i first =
            _mm_setr_epi8(1, 4, 7, 10, 13, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone);
        const __m128i second =
            _mm_setr_epi8(kNone, kNone, kNone, kNone, kNone, 0, 3, 6, 9, 12, 15, kNone, kNone, kNone, kNone, kNone);
        const __m128i third =
            _mm_setr_epi8(kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 2, 5, 8, 11, 14);
        int x = 0;
        for (; x + 16 <= iWidth; x += 16) {
            const auto* at = reinterpret_cast<const __m128i*>(from + 3 * x);
            const __m128i taken = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(at), first),
                                                            _mm_shuffle_epi8(_mm_loadu_si128(at + 1), second)),
                                               _mm_shuffle_epi8(_mm_loadu_si128(at + 2), third));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), taken);
        }
        TakeLine(from + 3 * x, to + x, iWidth - x);
    }
#else
    static constexpr auto TakeLineSsse3 = TakeLine;
#endif
};

}  // namespace

PlaneScaler::PlaneScaler(QSize from, QSize to) : _from(from), _to(to) {
    if (from == to * 3) {
        _way = Way::Thirds;
        return;
    }
    // Where libyuv shrinks by its general code and not by one of its fixed ratios. Lines of the same height, or of a
    // third, it only samples, and it filters none of the samples of a line of a third as well.
    const int iFromWidth = from.width(), iFromHeight = from.height(), iWidth = to.width(), iHeight = to.height();
    _bSampleLines = iFromHeight == 1 || iHeight == iFromHeight || 3 * iHeight == iFromHeight;
    const bool bGeneral = iWidth < iFromWidth && iHeight <= iFromHeight &&
                          !(_bSampleLines && 3 * iWidth == iFromWidth) &&
                          !(4 * iWidth == 3 * iFromWidth && 4 * iHeight == 3 * iFromHeight) &&
                          !(2 * iWidth == iFromWidth && 2 * iHeight == iFromHeight) &&
                          !(8 * iWidth == 3 * iFromWidth && 8 * iHeight == 3 * iFromHeight);
    if (bGeneral && iFromWidth <= kWidest && HasSsse3() && MakeGroups()) _way = Way::Bilinear;
}

/// libyuv steps through the line in 16.16 fixed point from half a step, less half a sample, and weighs the two
/// samples around each point in 1/128ths.
bool PlaneScaler::MakeGroups() {
    const int iStep = FixedDiv(_from.width(), _to.width());
    const int iFirst = (iStep >> 1) - 32768;
    for (int i = 0; i < _to.width(); i += 8) {
        Group group{};
        group.iStart = (iFirst + i * iStep) >> 16;
        for (int k = 0; k < 8; ++k) {
            // Past the end of the line, the last sample again.
            const int iX = iFirst + std::min(i + k, _to.width() - 1) * iStep;
            const int iAt = (iX >> 16) - group.iStart;
            if (iAt + 1 >= 32) {  // shrinking by four or more
                _groups.clear();
                return false;
            }
            for (int j = 0; j < 2; ++j) {
                const int iSample = iAt + j;
                group.left[2 * k + j] = std::uint8_t(iSample < 16 ? iSample : 0x80);
                group.right[2 * k + j] = std::uint8_t(iSample >= 16 ? iSample - 16 : 0x80);
            }
            const int iFraction = (iX >> 9) & 0x7F;
            group.weights[2 * k] = std::uint8_t(128 - iFraction);
            group.weights[2 * k + 1] = std::uint8_t(iFraction);
        }
        _groups.push_back(group);
    }
    return true;
}

void PlaneScaler::Scale(const std::uint8_t* from, int iFromLineSize, std::uint8_t* to, int iToLineSize) const {
    switch (_way) {
        case Way::Thirds: Thirds::Take(from, iFromLineSize, to, iToLineSize, _to); return;
        case Way::Bilinear: ScaleBilinear(from, iFromLineSize, to, iToLineSize); return;
        case Way::Libyuv: break;
    }
    libyuv::ScalePlane(from, iFromLineSize, _from.width(), _from.height(), to, iToLineSize, _to.width(), _to.height(),
                       libyuv::kFilterBilinear);
}

#if defined(KESTROVE_SSSE3)
namespace {

KESTROVE_SSSE3 __m128i Load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

/// Pairs of samples weighed, (a * its weight + b * its weight + offset) >> iShift, in 16 bits. The samples are made
/// signed so that a weight may reach 255, and `offset` puts back what that took, besides rounding.
KESTROVE_SSSE3 __m128i Weigh(__m128i weights, __m128i pairs, __m128i offset, int iShift) {
    const __m128i sum = _mm_maddubs_epi16(weights, _mm_sub_epi8(pairs, _mm_set1_epi8(char(0x80))));
    return _mm_srli_epi16(_mm_add_epi16(sum, offset), iShift);
}

}  // namespace

/// Each line is first blended from the two lines around its point, in 1/256ths, and then filtered eight samples at a
/// time, each group by a shuffle of the blended line, where libyuv takes two at a time from where each lies.
KESTROVE_SSSE3 void PlaneScaler::ScaleBilinear(const std::uint8_t* from, int iFromLineSize, std::uint8_t* to,
                                               int iToLineSize) const {
    const int iFromWidth = _from.width();
    const int iStep = FixedDiv(_from.height(), _to.height());
    const int iLast = (_from.height() - 1) << 16;
    alignas(16) std::array<std::uint8_t, kWidest + 32> blended;
    std::fill_n(blended.begin() + iFromWidth, 32, 0);
    const __m128i roundVertical = _mm_set1_epi16(short(0x8080));
    const __m128i roundHorizontal = _mm_set1_epi16(0x4040);
    int iY = std::min((iStep >> 1) - (_bSampleLines ? 0 : 32768), iLast);
    for (int y = 0; y < _to.height(); ++y, iY = std::min(iY + iStep, iLast)) {
        const std::uint8_t* above = from + std::ptrdiff_t(iY >> 16) * iFromLineSize;
        const int iFraction = _bSampleLines ? 0 : (iY >> 8) & 0xFF;
        if (y + 1 < _to.height()) {
            const std::uint8_t* next = from + std::ptrdiff_t(std::min(iY + iStep, iLast) >> 16) * iFromLineSize;
            Prefetch(next, iFromWidth);
            if (!_bSampleLines) Prefetch(next + iFromLineSize, iFromWidth);
        }
        // A line that needs no blending is read where it is, but for its last 32 samples, beyond which a group reads.
        const std::uint8_t* source = blended.data();
        if (iFraction == 0) {
            const int iEnd = std::max(0, iFromWidth - 32);
            std::copy(above + iEnd, above + iFromWidth, blended.begin() + iEnd);
            source = above;
        } else {
            const std::uint8_t* below = above + iFromLineSize;
            const __m128i weights = _mm_set1_epi16(short(iFraction << 8 | (256 - iFraction)));
            int x = 0;
            for (; x + 16 <= iFromWidth; x += 16) {
                const __m128i a = Load(above + x);
                const __m128i b = Load(below + x);
                const __m128i low = Weigh(weights, _mm_unpacklo_epi8(a, b), roundVertical, 8);
                const __m128i high = Weigh(weights, _mm_unpackhi_epi8(a, b), roundVertical, 8);
                _mm_store_si128(reinterpret_cast<__m128i*>(blended.data() + x), _mm_packus_epi16(low, high));
            }
            for (; x < iFromWidth; ++x) {
                blended[x] = std::uint8_t(((256 - iFraction) * above[x] + iFraction * below[x] + 128) >> 8);
            }
        }

        std::uint8_t* line = to + std::ptrdiff_t(y) * iToLineSize;
        for (const Group& group : _groups) {
            const std::uint8_t* start = (group.iStart + 32 <= iFromWidth ? source : blended.data()) + group.iStart;
            const __m128i pairs = _mm_or_si128(_mm_shuffle_epi8(Load(start), Load(group.left.data())),
                                               _mm_shuffle_epi8(Load(start + 16), Load(group.right.data())));
            const __m128i samples = Weigh(Load(group.weights.data()), pairs, roundHorizontal, 7);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(line), _mm_packus_epi16(samples, samples));
            line += 8;
        }
    }
}
#else
void PlaneScaler::ScaleBilinear(const std::uint8_t*, int, std::uint8_t*, int) const {}
#endif
