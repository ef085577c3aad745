/*
 * Paints test pictures with known colours, has `BgraVideoRenderer` turn them into images, and
 * compares those with swscale's picture or with colours computed in floating point.
 * `MakeQuadrants` serves the tests that scale, as its large areas of one colour survive a change
 * of size; `MakeBlocks` serves the test of the conversion alone, at the picture's own size.
 * `PlaneScaler` is held to libyuv's result byte for byte. The remaining tests keep one renderer
 * through a changing stream, or run several at once, to show that no picture leaks into another.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include <libyuv/scale.h>

#include "playback/BgraVideoRenderer.h"
#include "playback/FFmpeg.h"
#include "playback/FfmpegVideoDecoder.h"
#include "playback/Picture.h"
#include "playback/PlaneScaler.h"
#include "support/Media.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

/// The four colours of `MakeQuadrants`, clockwise from the top left.
constexpr std::array<QRgb, 4> kColours{0xFFC04020, 0xFF2080E0, 0xFFF0F0A0, 0xFF30D050};

// `tag` goes into the frame, while `iMatrix` is used to compute the samples and swscale's picture.
// They are separate because an unspecified tag leaves the choice to the renderer: the cases expect
// ITU601 for 64x48 and ITU709 for 1280x720.
struct Made {
    AVPixelFormat format;
    QSize size;
    AVColorSpace tag;  ///< what the frame says of its colours
    int iMatrix;       ///< what they are
    AVColorRange range;
};

// Names the case in `SCOPED_TRACE`. It prints the tag and not `iMatrix`, so two cases that differ
// in the matrix alone would read the same.
std::ostream& operator<<(std::ostream& out, const Made& made) {
    return out << av_get_pix_fmt_name(made.format) << " " << made.size.width() << "x" << made.size.height() << " "
               << av_color_space_name(made.tag) << " " << av_color_range_name(made.range);
}

/// Y, Cb and Cr of a colour, exactly, at 8 bits.
std::array<double, 3> ToYuv(QRgb colour, int iMatrix, bool bFullRange) {
    // The weights of red and blue in the brightness; green has what is left of 1. A matrix other
    // than the two named falls back to the ITU601 weights.
    const auto [dKr, dKb] = iMatrix == SWS_CS_ITU709   ? std::pair{0.2126, 0.0722}
                            : iMatrix == SWS_CS_BT2020 ? std::pair{0.2627, 0.0593}
                                                       : std::pair{0.299, 0.114};
    const double dR = qRed(colour) / 255.0, dG = qGreen(colour) / 255.0, dB = qBlue(colour) / 255.0;
    const double dY = dKr * dR + (1 - dKr - dKb) * dG + dKb * dB;
    // The divisor brings the difference into -0.5 to 0.5: for pure blue `dB - dY` is 1 - `dKb`,
    // which gives exactly 0.5.
    const double dCb = (dB - dY) / (2 * (1 - dKb));
    const double dCr = (dR - dY) / (2 * (1 - dKr));
    // In the limited range black is 16 and white 16 + 219 = 235, and the colour differences reach
    // 112 to either side of 128.
    return bFullRange ? std::array{255 * dY, 128 + 255 * dCb, 128 + 255 * dCr}
                      : std::array{16 + 219 * dY, 128 + 224 * dCb, 128 + 224 * dCr};
}

/// A picture in four colours, one in each quarter, whose lines reach far beyond its width into rubbish. The colours
/// are turned by so many quarters.
Picture MakeQuadrants(const Made& made, int iTurn = 0) {
    const auto frame = FFmpeg::NewFrame();
    frame->format = made.format;
    // The buffer is allocated 77 pixels too wide and the width is set back below. The line sizes
    // stay as allocated, so code that takes the width for the line size, or reads past the end of
    // a line, meets the filler.
    frame->width = made.size.width() + 77;
    frame->height = made.size.height();
    FFmpeg::Check(av_frame_get_buffer(frame.get(), 0), "av_frame_get_buffer");
    // Has to come before the painting, as it covers the whole of each buffer. The loop ends at the
    // first missing buffer, since formats differ in how many they have.
    for (int i = 0; i < 4 && frame->buf[i]; ++i) std::memset(frame->buf[i]->data, 0xE7, frame->buf[i]->size);
    frame->width = made.size.width();
    frame->colorspace = made.tag;
    frame->color_range = made.range;

    const AVPixFmtDescriptor& format = *av_pix_fmt_desc_get(made.format);
    const int iHalfWidth = made.size.width() / 2;
    const int iHalfHeight = made.size.height() / 2;
    for (int iComponent = 0; iComponent < 3; ++iComponent) {
        const AVComponentDescriptor& component = format.comp[iComponent];
        // The first component is the brightness, at full size. The other two are halved as the
        // format says: both ways in 4:2:0, across only in 4:2:2, not at all in 4:4:4.
        const int iShiftX = iComponent ? format.log2_chroma_w : 0;
        const int iShiftY = iComponent ? format.log2_chroma_h : 0;
        // Rounds up, so that an odd size keeps its last column and row of colour: 35 lines have 18
        // lines of Cb and Cr in 4:2:0.
        for (int y = 0; y < AV_CEIL_RSHIFT(made.size.height(), iShiftY); ++y) {
            for (int x = 0; x < AV_CEIL_RSHIFT(made.size.width(), iShiftX); ++x) {
                // Takes the sample back to picture coordinates, so that all three components agree
                // on the quarter. Colour sample 16 of a 4:2:0 line stands at pixel 32, in the
                // right half of a picture 64 wide.
                const int iX = x << iShiftX, iY = y << iShiftY;
                // Quarters are numbered clockwise from the top left, the order of `kColours`: 0
                // and 1 above, then 2 at the right and 3 at the left below.
                const int iQuarter = iY < iHalfHeight ? (iX < iHalfWidth ? 0 : 1) : (iX < iHalfWidth ? 3 : 2);
                const double dValue =
                    ToYuv(kColours[(iQuarter + iTurn) % 4], made.iMatrix, made.range == AVCOL_RANGE_JPEG)[iComponent];
                // Scales before rounding, so that deeper formats keep their extra precision. At 10
                // bits the factor is 4, and a white of 235 becomes 940.
                const int iValue = int(std::lround(dValue * (1 << (component.depth - 8))));
                // The descriptor's step and offset serve planar and interleaved layouts alike. In
                // NV12, Cb and Cr share plane 1 with a step of 2 and offsets 0 and 1.
                std::uint8_t* at = frame->data[component.plane] + y * frame->linesize[component.plane] +
                                   x * component.step + component.offset;
                // Samples deeper than 8 bits take two bytes, the low one first, so a deeper format
                // passed in has to be a little-endian one.
                if (component.depth > 8) {
                    at[0] = std::uint8_t(iValue);
                    at[1] = std::uint8_t(iValue >> 8);
                } else {
                    *at = std::uint8_t(iValue);
                }
            }
        }
    }
    return Picture(*frame);
}

/// The picture at its own size as the renderer drew it with swscale alone.
QImage SwscaleImage(const Picture& picture, int iMatrix, BgraVideoRenderer::Quality quality) {
    // Source and target sizes are equal, so the result shows swscale's colours without scaling.
    // Callers compare it with images of other sizes by relative position.
    const AVFrame& frame = picture.Frame();
    const FFmpeg::Ptr<SwsContext> context(sws_getContext(
        frame.width, frame.height, AVPixelFormat(frame.format), frame.width, frame.height, AV_PIX_FMT_RGB32,
        quality == BgraVideoRenderer::Quality::Fast ? SWS_FAST_BILINEAR : SWS_BILINEAR, nullptr, nullptr, nullptr));
    // `sws_getContext` is told sizes and formats but nothing of the frame's colour tags, so matrix
    // and range are set here by hand. The target is full range, brightness stays at 0, and 1 << 16
    // is a contrast and saturation of 1 in 16.16 fixed point.
    const int* coefficients = sws_getCoefficients(iMatrix);
    sws_setColorspaceDetails(context.get(), coefficients, frame.color_range == AVCOL_RANGE_JPEG, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    std::uint8_t* to[] = {image.bits()};
    // The line size comes from the image and not from its width, as QImage may pad its lines.
    const int toLineSizes[] = {int(image.bytesPerLine())};
    sws_scale(context.get(), frame.data, frame.linesize, 0, frame.height, to, toLineSizes);
    return image;
}

/// The largest difference of one colour channel.
int Difference(QRgb a, QRgb b) {
    // Alpha is left out. Taking the largest channel, and not a sum, makes a tolerance of 2 hold
    // for each channel by itself.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

/// Compares the middle and the outer corner of each quarter with swscale's picture: each is within 2 levels of it or
/// of the colour that was painted, where swscale itself is further off.
void ExpectQuadrantsAsBefore(const QImage& image, const QImage& before, int iTolerance = 2) {
    // Positions are fractions, so images of different sizes can be compared. A fraction of 1.0
    // would land one past the end: in a width of 33 it gives 33, which is cut to 32.
    const auto at = [](const QImage& of, double x, double y) {
        return of.pixel(std::min(int(x * of.width()), of.width() - 1), std::min(int(y * of.height()), of.height() - 1));
    };
    // The four middles come first and then the four corners, both clockwise from the top left. The
    // loop relies on that order, as `i % 4` picks the painted colour. The colours have to be
    // unturned, as `MakeQuadrants` paints them by default.
    constexpr std::pair<double, double> kPoints[] = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75},
                                                     {0.0, 0.0},   {1.0, 0.0},   {1.0, 1.0},   {0.0, 1.0}};
    for (int i = 0; i < 8; ++i) {
        const auto [x, y] = kPoints[i];
        const QRgb got = at(image, x, y);
        EXPECT_TRUE(Difference(got, at(before, x, y)) <= iTolerance || Difference(got, kColours[i % 4]) <= iTolerance)
            << "at " << x << ", " << y << ": " << std::hex << got << ", swscale " << at(before, x, y) << ", painted "
            << kColours[i % 4];
    }
}

TEST(BgraVideoRenderer, KeepsItsColoursInEveryLayoutMatrixAndRangeAtAnySize) {
    // Besides the layouts, the rows set tag against size: untagged pictures leave the matrix to be
    // chosen, while 1280x720 tagged SMPTE170M has to stay with ITU601 in spite of its size. Sizes
    // such as 63x35 leave the last colour sample with a single pixel to cover.
    const Made cases[] = {
        {AV_PIX_FMT_YUV420P, {64, 48}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUV420P, {64, 48}, AVCOL_SPC_UNSPECIFIED, SWS_CS_ITU601, AVCOL_RANGE_UNSPECIFIED},
        {AV_PIX_FMT_YUV420P, {1280, 720}, AVCOL_SPC_UNSPECIFIED, SWS_CS_ITU709, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUV420P, {1280, 720}, AVCOL_SPC_SMPTE170M, SWS_CS_ITU601, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUV420P, {63, 35}, AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUV420P, {64, 48}, AVCOL_SPC_BT2020_NCL, SWS_CS_BT2020, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUVJ420P, {65, 49}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_YUV420P, {64, 48}, AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_YUV420P, {64, 48}, AVCOL_SPC_BT2020_NCL, SWS_CS_BT2020, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_NV12, {63, 35}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_NV12, {64, 48}, AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_YUV422P, {63, 35}, AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUVJ422P, {64, 48}, AVCOL_SPC_UNSPECIFIED, SWS_CS_ITU601, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_YUV444P, {63, 35}, AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_YUVJ444P, {64, 48}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_JPEG},
    };
    for (const Made& made : cases) {
        const Picture picture = MakeQuadrants(made);
        for (const auto quality : {BgraVideoRenderer::Quality::Fast, BgraVideoRenderer::Quality::Best}) {
            // Drawn once for each quality, at the picture's own size, and used for all target
            // sizes below.
            const QImage before = SwscaleImage(picture, made.iMatrix, quality);
            // Kept for all four sizes, so that the renderer also has to cope with a target that
            // changes between calls.
            BgraVideoRenderer renderer(quality);
            // Smaller, the same, larger, and one pixel.
            for (const QSize size : {QSize(33, 17), made.size, QSize(141, 103), QSize(1, 1)}) {
                SCOPED_TRACE(testing::Message() << made << " into " << size.width() << "x" << size.height() << " "
                                                << (quality == BgraVideoRenderer::Quality::Fast ? "fast" : "best"));
                const QImage image = renderer.ToBGRA(picture, size);
                // Stops the test on a wrong size, since the comparison below reads pixels at
                // places worked out from the image's size.
                ASSERT_EQ(image.size(), size);
                // A single pixel has no quarters to tell apart, so the right size is all that is
                // asked of it.
                if (size == QSize(1, 1)) continue;
                ExpectQuadrantsAsBefore(image, before);
            }
        }
    }
}

// Shared by `MakeBlocks` and the test that reads the blocks back; both turn an index into a line
// and a column with it.
constexpr int kBlocksInALine = 128;

/// A picture of blocks of two by two pixels, one for each colour, as stored: Y, Cb and Cr.
Picture MakeBlocks(AVPixelFormat format, AVColorSpace tag, AVColorRange range,
                   const std::vector<std::array<int, 3>>& colours) {
    const auto frame = FFmpeg::NewFrame();
    frame->format = format;
    frame->width = 2 * kBlocksInALine;
    // Rounds up to whole lines of blocks. The 54872 colours of the test below need 429 lines, so
    // the picture is 256x858 and its last 40 blocks are filler.
    frame->height = 2 * int((colours.size() + kBlocksInALine - 1) / kBlocksInALine);
    FFmpeg::Check(av_frame_get_buffer(frame.get(), 0), "av_frame_get_buffer");
    frame->colorspace = tag;
    frame->color_range = range;
    const AVPixFmtDescriptor& layout = *av_pix_fmt_desc_get(format);
    for (int iComponent = 0; iComponent < 3; ++iComponent) {
        const AVComponentDescriptor& component = layout.comp[iComponent];
        const int iShiftX = iComponent ? layout.log2_chroma_w : 0, iShiftY = iComponent ? layout.log2_chroma_h : 0;
        for (int y = 0; y < AV_CEIL_RSHIFT(frame->height, iShiftY); ++y) {
            for (int x = 0; x < AV_CEIL_RSHIFT(frame->width, iShiftX); ++x) {
                // Leads a sample of any component to its block. Blocks are two by two so that each
                // has colour samples of its own, even in 4:2:0, where sample x of a line belongs
                // to block x; with smaller blocks two colours would have to share one.
                const std::size_t iBlock = std::size_t((y << iShiftY) / 2) * kBlocksInALine + (x << iShiftX) / 2;
                // Writes one byte for a sample, so `format` has to be 8 bits deep. Blocks beyond
                // the last colour get 128 in all three components.
                frame->data[component.plane]
                           [y * frame->linesize[component.plane] + x * component.step + component.offset] =
                    std::uint8_t(iBlock < colours.size() ? colours[iBlock][iComponent] : 128);
            }
        }
    }
    return Picture(*frame);
}

/// A colour as stored made into R, G and B exactly, each clipped.
QRgb ToRgb(const std::array<int, 3>& yuv, int iMatrix, bool bFullRange) {
    const auto [dKr, dKb] = iMatrix == SWS_CS_ITU709   ? std::pair{0.2126, 0.0722}
                            : iMatrix == SWS_CS_BT2020 ? std::pair{0.2627, 0.0593}
                                                       : std::pair{0.299, 0.114};
    // Not clipped yet: a stored Y of 0 is below black in the limited range, and 255 comes out at
    // about 1.09. The colour differences may still bring such a value back into range.
    const double dY = bFullRange ? yuv[0] / 255.0 : (yuv[0] - 16) / 219.0;
    const double dCb = (yuv[1] - 128) / (bFullRange ? 255.0 : 224.0);
    const double dCr = (yuv[2] - 128) / (bFullRange ? 255.0 : 224.0);
    const double dR = dY + 2 * (1 - dKr) * dCr, dB = dY + 2 * (1 - dKb) * dCb;
    // Green follows from solving the brightness equation for it. It needs red and blue as they are
    // before clipping, which is why `level` is applied to all three at the very end.
    const double dG = (dY - dKr * dR - dKb * dB) / (1 - dKr - dKb);
    const auto level = [](double d) { return int(std::lround(std::clamp(255 * d, 0.0, 255.0))); };
    return qRgb(level(dR), level(dG), level(dB));
}

TEST(BgraVideoRenderer, ConvertsEveryColourWithinTwoLevels) {
    // Out of gamut too, where each channel is clipped. The measure is the exact colour: swscale's own conversions are
    // further off in places (NV12 by 3 levels throughout, and where it clips 4:4:4 or NV12 by up to 255).
    std::vector<int> levels;
    // Steps of 7 give 37 levels from 0 to 252. The top one, 255, is not among them and is added by
    // itself, which makes 38 levels and 38 * 38 * 38 = 54872 colours.
    for (int i = 0; i < 255; i += 7) levels.push_back(i);
    levels.push_back(255);
    std::vector<std::array<int, 3>> colours;
    for (const int y : levels) {
        for (const int u : levels) {
            // Cr changes fastest and Y slowest. A colour's place in this list is also the number
            // of its block in the picture.
            for (const int v : levels) colours.push_back({y, u, v});
        }
    }
    const std::tuple<AVColorSpace, int, AVColorRange> matrices[] = {
        {AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_MPEG},
        {AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_MPEG},
        {AVCOL_SPC_BT2020_NCL, SWS_CS_BT2020, AVCOL_RANGE_MPEG},
        {AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_JPEG},
        {AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_JPEG},
        {AVCOL_SPC_BT2020_NCL, SWS_CS_BT2020, AVCOL_RANGE_JPEG},
    };
    for (const AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P}) {
        for (const auto& [tag, iMatrix, range] : matrices) {
            const Picture picture = MakeBlocks(format, tag, range, colours);
            // The image has the picture's own size, so nothing is scaled and the conversion alone
            // is measured.
            const QImage image = BgraVideoRenderer(BgraVideoRenderer::Quality::Fast).ToBGRA(picture, picture.Size());
            // Wrong colours are counted and the first is kept, so that a broken matrix gives one
            // message for each format and matrix, not thousands.
            int iWrong = 0;
            std::optional<std::pair<std::array<int, 3>, QRgb>> first;
            for (std::size_t i = 0; i < colours.size(); ++i) {
                // Reads the upper left pixel of the block, the inverse of how `MakeBlocks` lays
                // them out: block 130 is the third of the second line, at pixel (4, 2).
                const QRgb got = image.pixel(2 * int(i % kBlocksInALine), 2 * int(i / kBlocksInALine));
                if (Difference(got, ToRgb(colours[i], iMatrix, range == AVCOL_RANGE_JPEG)) <= 2) continue;
                ++iWrong;
                if (!first) first.emplace(colours[i], got);
            }
            // `first` is empty when nothing is wrong. It can still be dereferenced in the message,
            // as GoogleTest evaluates what is streamed only when the check fails, and then the
            // loop has set it.
            EXPECT_EQ(iWrong, 0) << av_get_pix_fmt_name(format) << " " << av_color_space_name(tag) << " "
                                 << av_color_range_name(range) << ", the first at Y, Cb, Cr " << first->first[0] << " "
                                 << first->first[1] << " " << first->first[2] << ": " << std::hex << first->second;
        }
    }
}

TEST(BgraVideoRenderer, ShowsA422CameraAsBefore) {
    // The left half is in one colour and the right half, from x = 80, in another. The output goes
    // to stdout, from where it is taken as the bytes of one JPEG.
    const QByteArray jpeg = RunFfmpeg(
        "-f lavfi -i color=0xC04020:s=160x120,drawbox=x=80:w=80:h=120:c=0x2080E0:t=fill -pix_fmt yuvj422p "
        "-frames:v 1 -f mjpeg -");
    const auto picture = FfmpegVideoDecoder(VideoEncoding::JPEG, {})
                             .Decode({reinterpret_cast<const std::uint8_t*>(jpeg.data()), std::size_t(jpeg.size())});
    ASSERT_TRUE(picture);
    // Makes sure that the decoder really delivers the layout this test is about; another one would
    // pass or fail for other reasons.
    ASSERT_EQ(picture->Frame().format, AV_PIX_FMT_YUVJ422P);
    // The reference is made from the decoded picture, so what the JPEG encoding changed in the
    // colours does not count as a fault of the renderer.
    const QImage before = SwscaleImage(*picture, SWS_CS_ITU601, BgraVideoRenderer::Quality::Fast);
    for (const QSize size : {QSize(160, 120), QSize(53, 31)}) {
        const QImage image = BgraVideoRenderer(BgraVideoRenderer::Quality::Fast).ToBGRA(*picture, size);
        // The two outer columns and the middle of each half. The border between the colours is
        // left out, since scaling blends them there.
        for (const int x : {0, size.width() / 4, 3 * size.width() / 4, size.width() - 1}) {
            // Takes the column back to the 160 of the original: 39 in a width of 53 is column 117.
            // Row 60 is the middle of its 120 lines.
            EXPECT_LE(Difference(image.pixel(x, size.height() / 2), before.pixel(x * 160 / size.width(), 60)), 2)
                << size.width() << " at " << x;
        }
    }
}

TEST(BgraVideoRenderer, FollowsAStreamThatChangesItsSizeAndFormat) {
    // Each step changes something that a renderer may have set up for the picture before: size and
    // matrix first, then the layout at the same size, then depth and size. The last three share
    // one size and differ in layout only.
    const Made stream[] = {
        {AV_PIX_FMT_YUV420P, {64, 48}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUV420P, {1280, 720}, AVCOL_SPC_UNSPECIFIED, SWS_CS_ITU709, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_NV12, {1280, 720}, AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUV420P10LE, {97, 55}, AVCOL_SPC_BT709, SWS_CS_ITU709, AVCOL_RANGE_MPEG},
        {AV_PIX_FMT_YUVJ422P, {97, 55}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_YUV444P, {97, 55}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_JPEG},
        {AV_PIX_FMT_YUV420P, {97, 55}, AVCOL_SPC_BT470BG, SWS_CS_ITU601, AVCOL_RANGE_JPEG},
    };
    // One renderer for the whole stream; a new one for each picture would have nothing stale to
    // show.
    BgraVideoRenderer renderer(BgraVideoRenderer::Quality::Fast);
    struct Shown {
        QImage image;
        QImage before;
        int iTolerance;
    };
    // Keeps all the images alive until the end, with their references. If the renderer drew into
    // memory that an earlier image still uses, that image would fail the second comparison after
    // the loop.
    std::vector<Shown> shown;
    for (const Made& made : stream) {
        SCOPED_TRACE(testing::Message() << made);
        const Picture picture = MakeQuadrants(made);
        // swscale's fast bilinear, which 10-bit pictures keep, is a few levels off along the edges.
        const int iTolerance = made.format == AV_PIX_FMT_YUV420P10LE ? 5 : 2;
        // The same picture at the cell's size and, as when the cell changes, at another.
        for (const QSize size : {QSize(97, 55), QSize(40, 30)}) {
            shown.push_back({renderer.ToBGRA(picture, size),
                             SwscaleImage(picture, made.iMatrix, BgraVideoRenderer::Quality::Fast), iTolerance});
            ExpectQuadrantsAsBefore(shown.back().image, shown.back().before, iTolerance);
        }
    }
    // Images still held are never written over.
    for (const Shown& each : shown) ExpectQuadrantsAsBefore(each.image, each.before, each.iTolerance);
}

TEST(PlaneScaler, ScalesEachPlaneAsLibyuvDoes) {
    // Noise, so that a sample taken from the wrong place shows, in lines that reach beyond the picture.
    const auto noise = [](AVPixelFormat format, QSize size) {
        const auto frame = FFmpeg::NewFrame();
        frame->format = format;
        // As in `MakeQuadrants`, the frame is allocated wider than the picture and narrowed
        // afterwards, here by 21 pixels.
        frame->width = size.width() + 21;
        frame->height = size.height();
        FFmpeg::Check(av_frame_get_buffer(frame.get(), 0), "av_frame_get_buffer");
        // Seeded with the width, so a failing case gets the same noise on the next run.
        std::minstd_rand random(size.width());
        // Fills the whole buffers, with the part of the lines beyond the picture, so that a sample
        // read from there is noise too and shows up as a difference.
        for (int i = 0; i < 4 && frame->buf[i]; ++i) {
            for (std::size_t j = 0; j < frame->buf[i]->size; ++j) frame->buf[i]->data[j] = std::uint8_t(random());
        }
        frame->width = size.width();
        return Picture(*frame);
    };
    // Into thirds of the brightness and the colours, of the colours only, and of neither; shrunk by two to four,
    // partly, and by more; by libyuv's fixed ratios; grown; into lines of a third, of the same height, or one.
    const std::tuple<AVPixelFormat, QSize, QSize> cases[] = {
        {AV_PIX_FMT_YUV420P, {1920, 1080}, {640, 360}}, {AV_PIX_FMT_YUV420P, {1920, 1080}, {639, 359}},
        {AV_PIX_FMT_YUV444P, {111, 57}, {37, 19}},      {AV_PIX_FMT_YUVJ422P, {102, 45}, {34, 15}},
        {AV_PIX_FMT_YUV420P, {101, 45}, {33, 15}},      {AV_PIX_FMT_YUV420P, {1920, 1080}, {959, 539}},
        {AV_PIX_FMT_YUV420P, {640, 360}, {319, 179}},   {AV_PIX_FMT_YUV444P, {1280, 720}, {426, 239}},
        {AV_PIX_FMT_YUV444P, {1920, 1080}, {480, 270}}, {AV_PIX_FMT_YUV422P, {97, 55}, {61, 50}},
        {AV_PIX_FMT_YUV444P, {1920, 1080}, {300, 200}}, {AV_PIX_FMT_YUV444P, {640, 480}, {480, 360}},
        {AV_PIX_FMT_YUV444P, {640, 480}, {320, 240}},   {AV_PIX_FMT_YUV444P, {640, 480}, {240, 180}},
        {AV_PIX_FMT_YUV420P, {64, 48}, {141, 103}},     {AV_PIX_FMT_YUV444P, {3841, 2161}, {1281, 721}},
        {AV_PIX_FMT_YUV444P, {1920, 1080}, {639, 360}}, {AV_PIX_FMT_YUV444P, {97, 55}, {61, 55}},
        {AV_PIX_FMT_YUV444P, {97, 1}, {61, 1}},
    };
    for (const auto& [format, from, to] : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(format) << " " << from.width() << "x" << from.height()
                                        << " into " << to.width() << "x" << to.height());
        const Picture picture = noise(format, from);
        const AVPixFmtDescriptor& layout = *av_pix_fmt_desc_get(format);
        for (int i = 0; i < 3; ++i) {
            const int iShiftX = i ? layout.log2_chroma_w : 0, iShiftY = i ? layout.log2_chroma_h : 0;
            // Each plane is scaled between its own rounded sizes, so one picture can need
            // different ratios. From 1920x1080 into 639x359, the brightness is not an exact third,
            // but the colours go from 960x540 into 320x180, which is.
            const int iFromWidth = AV_CEIL_RSHIFT(from.width(), iShiftX);
            const int iFromHeight = AV_CEIL_RSHIFT(from.height(), iShiftY);
            const int iWidth = AV_CEIL_RSHIFT(to.width(), iShiftX), iHeight = AV_CEIL_RSHIFT(to.height(), iShiftY);
            std::vector<std::uint8_t> expected(std::size_t(iWidth) * iHeight);
            libyuv::ScalePlane(picture.Frame().data[i], picture.Frame().linesize[i], iFromWidth, iFromHeight,
                               expected.data(), iWidth, iWidth, iHeight, libyuv::kFilterBilinear);
            // The two results are laid out differently: libyuv's lines are packed, while these are
            // padded to a multiple of 64, so 61 pixels take 64 bytes. This also has the scaler
            // write with a line size that differs from the width.
            const int iLineSize = FFALIGN(iWidth, 64);
            std::vector<std::uint8_t> scaled(std::size_t(iLineSize) * iHeight);
            PlaneScaler({iFromWidth, iFromHeight}, {iWidth, iHeight})
                .Scale(picture.Frame().data[i], picture.Frame().linesize[i], scaled.data(), iLineSize);
            int iWrong = 0;
            for (int y = 0; y < iHeight; ++y) {
                // Steps by each result's own line size, and leaves the padding at the end of the
                // scaled lines out of the comparison.
                const std::uint8_t* line = scaled.data() + std::size_t(y) * iLineSize;
                for (int x = 0; x < iWidth; ++x) iWrong += line[x] != expected[std::size_t(y) * iWidth + x];
            }
            EXPECT_EQ(iWrong, 0) << "plane " << i;
        }
    }
}

TEST(BgraVideoRenderer, KeepsTheCellsOfAWallApartWhileTheyScaleAtOnce) {
    // Each renderer its own picture, all of one size, as the cells of a wall on their decoding threads.
    constexpr int kCells = 6;
    // Filled completely before the first thread starts and not changed afterwards, as the threads
    // read it by reference and without a lock.
    std::vector<Picture> pictures;
    for (int i = 0; i < kCells; ++i) {
        // Sources grow from 128x72 to 208x112 and alternate between two layouts, while all cells
        // draw at 63x35. The colours are turned by the cell's number, so a neighbour's picture has
        // another colour in each quarter.
        pictures.push_back(MakeQuadrants({i % 2 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV422P,
                                          {128 + 16 * i, 72 + 8 * i},
                                          AVCOL_SPC_BT709,
                                          SWS_CS_ITU709,
                                          AVCOL_RANGE_MPEG},
                                         i));
    }
    // Atomic because all the cells count into it. It is declared before `cells`, so the threads
    // are joined before it goes away.
    std::atomic<int> iWrong = 0;
    std::vector<std::jthread> cells;
    for (int i = 0; i < kCells; ++i) {
        // Takes `i` by value, as the loop moves on while the thread runs; the rest is shared by
        // reference.
        cells.emplace_back([&, i] {
            BgraVideoRenderer renderer(BgraVideoRenderer::Quality::Fast);
            // Repeats the same work so that the cells overlap in time; a single picture might be
            // done before the next thread has started.
            for (int iPicture = 0; iPicture < 40; ++iPicture) {
                const QImage image = renderer.ToBGRA(pictures[i], {63, 35});
                for (int iQuarter = 0; iQuarter < 4; ++iQuarter) {
                    // The middles of the quarters in 63x35: columns 15 and 47, rows 8 and 26, far
                    // enough from the borders to show one colour only.
                    const QPoint middle(iQuarter == 1 || iQuarter == 2 ? 47 : 15, iQuarter < 2 ? 8 : 26);
                    if (Difference(image.pixel(middle), kColours[(iQuarter + i) % 4]) > 2) ++iWrong;
                }
            }
        });
    }
    // Destroying a `std::jthread` joins it, so the count is final after this line. Without it, the
    // check could run while cells are still drawing.
    cells.clear();
    EXPECT_EQ(iWrong, 0);
}

}  // namespace
