// How long one picture takes to be scaled and converted to BGRA, on one thread, each way that the renderer had or
// has, and how near each way's brightness comes to an exact average of the area that each pixel covers.
//
//     bench_scale [REPEATS]
//
// prints a JSON line for each way, pixel format and size:
//
//     {"way": "renderer", "format": "yuv420p", "from": "1920x1080", "to": "639x359", "ms": 0.45, "psnr": 34.4}
//
// "psnr" is left out where the size stays the same.

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "Measures.h"
#include "playback/BgraVideoRenderer.h"
#include "playback/Picture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct SwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;

/// Brightness rings that get finer towards the corners, up to nine pixels a line, so that a scaler which
/// samples where it should average shows it; the colours change slowly.
FramePtr MakePicture(AVPixelFormat format, QSize size) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = size.width();
    frame->height = size.height();
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range =
        format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(frame.get(), 0) < 0) std::abort();
    const AVPixFmtDescriptor& descriptor = *av_pix_fmt_desc_get(format);
    const double dScale = std::numbers::pi / (9 * std::hypot(size.width(), size.height()));
    for (int iComponent = 0; iComponent < 3; ++iComponent) {
        const AVComponentDescriptor& component = descriptor.comp[iComponent];
        const int iShiftX = iComponent ? descriptor.log2_chroma_w : 0;
        const int iShiftY = iComponent ? descriptor.log2_chroma_h : 0;
        for (int y = 0; y < AV_CEIL_RSHIFT(size.height(), iShiftY); ++y) {
            for (int x = 0; x < AV_CEIL_RSHIFT(size.width(), iShiftX); ++x) {
                const double dX = x << iShiftX, dY = y << iShiftY;
                const double dValue = iComponent == 0 ? 128 + 90 * std::sin(dScale * (dX * dX + dY * dY))
                                                      : 128 + 60 * std::sin((iComponent * dX + dY) / 300);
                frame->data[component.plane][y * frame->linesize[component.plane] + x * component.step +
                                             component.offset] = std::uint8_t(std::lround(dValue));
            }
        }
    }
    return frame;
}

/// Each destination pixel the mean of the source area it covers, parts of pixels in proportion.
std::vector<double> AreaAverage(const AVFrame& frame, QSize to) {
    const auto weights = [](int iFrom, int iTo) {
        // For each destination index, the source indices and how much of each it covers.
        std::vector<std::vector<std::pair<int, double>>> all(iTo);
        const double dRatio = double(iFrom) / iTo;
        for (int i = 0; i < iTo; ++i) {
            const double dStart = i * dRatio, dEnd = (i + 1) * dRatio;
            for (int j = int(dStart); j < std::min(iFrom, int(std::ceil(dEnd))); ++j) {
                const double dCovered = std::min(dEnd, j + 1.0) - std::max(dStart, double(j));
                if (dCovered > 0) all[i].emplace_back(j, dCovered / dRatio);
            }
        }
        return all;
    };
    const auto columns = weights(frame.width, to.width());
    const auto rows = weights(frame.height, to.height());
    std::vector<double> average(std::size_t(to.width()) * to.height());
    for (int y = 0; y < to.height(); ++y) {
        for (int x = 0; x < to.width(); ++x) {
            double dSum = 0;
            for (const auto& [iRow, dRowWeight] : rows[y]) {
                const std::uint8_t* line = frame.data[0] + iRow * frame.linesize[0];
                for (const auto& [iColumn, dWeight] : columns[x]) dSum += dRowWeight * dWeight * line[iColumn];
            }
            average[std::size_t(y) * to.width() + x] = dSum;
        }
    }
    return average;
}

/// How near the brightness of a BGRA picture, worked back from its colours, comes to the exact average.
double Psnr(const QImage& image, bool bFullRange, const std::vector<double>& exact) {
    double dSquares = 0;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* pixel = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const double dLuma = (0.0722 * pixel[0] + 0.7152 * pixel[1] + 0.2126 * pixel[2]) / 255;
            const double dError = (bFullRange ? 255 * dLuma : 16 + 219 * dLuma) - exact[y * image.width() + x];
            dSquares += dError * dError;
        }
    }
    return 10 * std::log10(255.0 * 255.0 * double(exact.size()) / dSquares);
}

/// One way of making a BGRA picture.
struct Way {
    const char* sName;
    std::function<QImage(const AVFrame&, QSize)> toBgra;
};

/// swscale as the renderer set it up before: the frame's matrix and range, into 32-bit BGRA, the fast bilinear one
/// column wider than an odd width, which it would take three times as long for.
Way Swscale(const char* sName, int iFlags) {
    return {sName, [iFlags, context = std::shared_ptr<SwsContext>(), image = QImage()](const AVFrame& frame,
                                                                                       QSize to) mutable {
                if (!context) {
                    const bool bWiden = iFlags == SWS_FAST_BILINEAR && to.width() % 2 != 0;
                    image = QImage(to.width() + bWiden, to.height(), QImage::Format_RGB32);
                    context.reset(sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), image.width(),
                                                 image.height(), AV_PIX_FMT_RGB32, iFlags, nullptr, nullptr, nullptr),
                                  SwsFree());
                    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
                    sws_setColorspaceDetails(context.get(), coefficients, frame.color_range == AVCOL_RANGE_JPEG,
                                             coefficients, 1, 0, 1 << 16, 1 << 16);
                }
                std::uint8_t* planes[] = {image.bits()};
                const int lineSizes[] = {int(image.bytesPerLine())};
                sws_scale(context.get(), frame.data, frame.linesize, 0, frame.height, planes, lineSizes);
                return QImage(image.constBits(), to.width(), to.height(), image.bytesPerLine(), image.format());
            }};
}

/// The renderer itself, as every picture of a stream goes through it: libyuv's bilinear where it has the format.
Way Renderer() {
    return {"renderer", [renderer = std::make_shared<BgraVideoRenderer>(BgraVideoRenderer::Quality::Fast)](
                            const AVFrame& frame, QSize to) { return renderer->ToBGRA(Picture(frame), to); }};
}

/// libyuv's average over the area, for I420 only: what the sharper filter would cost.
Way LibyuvBox() {
    return {
        "libyuv box", [scaled = std::vector<std::uint8_t>(), image = QImage()](const AVFrame& frame, QSize to) mutable {
            const int iChromaWidth = (to.width() + 1) / 2, iChromaHeight = (to.height() + 1) / 2;
            scaled.resize(std::size_t(to.width()) * to.height() + 2 * std::size_t(iChromaWidth) * iChromaHeight);
            if (image.size() != to) image = QImage(to, QImage::Format_RGB32);
            std::uint8_t* y = scaled.data();
            std::uint8_t* u = y + std::size_t(to.width()) * to.height();
            std::uint8_t* v = u + std::size_t(iChromaWidth) * iChromaHeight;
            libyuv::I420Scale(frame.data[0], frame.linesize[0], frame.data[1], frame.linesize[1], frame.data[2],
                              frame.linesize[2], frame.width, frame.height, y, to.width(), u, iChromaWidth, v,
                              iChromaWidth, to.width(), to.height(), libyuv::kFilterBox);
            libyuv::I420ToARGBMatrix(y, to.width(), u, iChromaWidth, v, iChromaWidth, image.bits(),
                                     int(image.bytesPerLine()), &libyuv::kYuvH709Constants, to.width(), to.height());
            return image;
        }};
}

}  // namespace

int main(int argc, char** argv) {
    const int iRepeats = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::pair<QSize, QSize> sizes[] = {
        // A cell of a 3 x 3 wall, between its gaps of a pixel; an exact third, which libyuv samples without filtering;
        // the full-screen view; a cell of a 6 x 6 wall.
        {{1920, 1080}, {639, 359}},
        {{1920, 1080}, {640, 360}},
        {{1920, 1080}, {1920, 1080}},
        {{640, 360}, {319, 179}},
    };
    for (const AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV422P,
                                       AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV444P}) {
        for (const auto& [from, to] : sizes) {
            const FramePtr frame = MakePicture(format, from);
            const auto exact = from == to ? std::vector<double>() : AreaAverage(*frame, to);
            std::vector<Way> ways{Swscale("swscale fast bilinear", SWS_FAST_BILINEAR),
                                  Swscale("swscale bilinear", SWS_BILINEAR), Renderer()};
            if (format == AV_PIX_FMT_YUV420P) ways.push_back(LibyuvBox());
            for (Way& way : ways) {
                way.toBgra(*frame, to);  // sets up what it reuses
                const double dStart = bench::Now();
                // Each image let go at once, as the screen does, so that none is copied before it is written again.
                for (int i = 0; i < iRepeats; ++i) way.toBgra(*frame, to);
                const double dSeconds = bench::Now() - dStart;
                const QImage image = way.toBgra(*frame, to);
                Json line{{"way", way.sName},
                          {"format", av_get_pix_fmt_name(format)},
                          {"from", QString("%1x%2").arg(from.width()).arg(from.height()).toStdString()},
                          {"to", QString("%1x%2").arg(to.width()).arg(to.height()).toStdString()},
                          {"ms", 1000 * dSeconds / iRepeats}};
                if (!exact.empty()) line["psnr"] = Psnr(image, frame->color_range == AVCOL_RANGE_JPEG, exact);
                std::puts(line.dump().c_str());
                std::fflush(stdout);
            }
        }
    }
}
