#include <gtest/gtest.h>

#include "playback/FFmpeg.h"
#include "playback/FfmpegVideoDecoder.h"
#include "playback/JpegRenderer.h"
#include "support/Paths.h"
#include "support/Playback.h"
#include "support/Wait.h"

namespace {

QByteArray PlanesOf(const Picture& picture) {
    QByteArray planes;
    const AVFrame& frame = picture.Frame();
    for (int iPlane = 0; iPlane < 3; ++iPlane) {
        const int iShift = iPlane > 0;
        for (int y = 0; y < frame.height >> iShift; ++y) {
            planes.append(reinterpret_cast<char*>(frame.data[iPlane]) + y * frame.linesize[iPlane],
                          frame.width >> iShift);
        }
    }
    return planes;
}

TEST(FfmpegVideoDecoder, GivesEveryPictureAtOnceAndExactly) {
    for (const auto& [encoding, sCodec] : {std::pair{VideoEncoding::H264, "h264"}, {VideoEncoding::H265, "hevc"}}) {
        for (const int iSlices : {1, 4}) {
            SCOPED_TRACE(testing::Message() << sCodec << " slices " << iSlices);
            FfmpegVideoDecoder decoder(encoding, {.bAllowHardware = true});
            QFile stream(TempPath("stream"));
            ASSERT_TRUE(stream.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            QByteArray decoded;
            for (const auto& coded : EncodePictures(sCodec, "testsrc2=s=322x362:d=0.6", iSlices)) {
                stream.write(coded);
                const auto picture = decoder.Decode(BytesOf(coded));
                ASSERT_TRUE(picture);
                decoded += PlanesOf(*picture);
            }
            EXPECT_TRUE(decoded == RunFfmpeg(QString("-f %1 -i %2 -f rawvideo -").arg(sCodec, stream.fileName())));
        }
    }
}

TEST(FfmpegVideoDecoder, SuppliesAMissingStartCodeAndSurvivesRubbish) {
    const auto pictures = EncodePictures("h264", "color=red:s=64x48:d=0.04");
    FfmpegVideoDecoder decoder(VideoEncoding::H264, {});
    EXPECT_FALSE(decoder.Decode({}));
    EXPECT_FALSE(decoder.Decode(BytesOf(QByteArray(500, '\x65'))));
    PicturePtr picture;
    for (const auto unit : SplitNALUnits(BytesOf(pictures[0]))) picture = decoder.Decode(unit);
    EXPECT_EQ(ColorOf(picture), "red");
    EXPECT_THROW(FfmpegVideoDecoder(VideoEncoding::MPEG4, {}), Error);
}

TEST(FfmpegVideoDecoder, ShowsNoGreyWhenItJoinsH265BetweenKeyPictures) {
    const auto pictures = EncodePictures("hevc", "color=blue:s=64x64:d=0.5");
    FfmpegVideoDecoder decoder(VideoEncoding::H265, {});
    for (const auto unit : SplitNALUnits(BytesOf(pictures[0]))) {
        if (!IsSlice(VideoEncoding::H265, NALType(VideoEncoding::H265, unit[0]))) decoder.Decode(unit);
    }
    for (int i = 3; i < 10; ++i) EXPECT_FALSE(decoder.Decode(BytesOf(pictures[i])));
    EXPECT_EQ(ColorOf(decoder.Decode(BytesOf(pictures[10]))), "blue");
}

TEST(BgraVideoRenderer, KeepsColoursAndLeavesEarlierImagesAlone) {
    BgraVideoRenderer renderer(BgraVideoRenderer::Quality::Fast);
    const auto render = [&](VideoEncoding encoding, const QByteArray& coded) {
        return renderer.ToBGRA(*FfmpegVideoDecoder(encoding, {}).Decode(BytesOf(coded)), {33, 17});
    };
    const QImage images[] = {
        render(VideoEncoding::JPEG, EncodeJpeg("0xC04020")),
        render(VideoEncoding::H264, EncodePictures("h264", "color=0xC04020:s=64x48:d=0.04")[0]),
        render(VideoEncoding::H264,
               EncodePictures(
                   "h264",
                   "color=0xC04020:s=1280x720:d=0.04,format=rgb24,scale=out_color_matrix=bt709,format=yuv420p")[0]),
    };
    render(VideoEncoding::H264, EncodePictures("h264", "color=blue:s=1280x720:d=0.04")[0]);
    for (const QImage& image : images) {
        const QColor color = image.pixelColor(30, 16);
        EXPECT_NEAR(color.red(), 0xC0, 5);
        EXPECT_NEAR(color.green(), 0x40, 5);
        EXPECT_NEAR(color.blue(), 0x20, 5);
    }
}

TEST(BgraVideoRenderer, FillsTheSizeAskedForFromEdgeToEdge) {
    const auto picture =
        FfmpegVideoDecoder(VideoEncoding::H264, {})
            .Decode(BytesOf(EncodePictures("h264", "color=red:s=64x48:d=0.04,pad=128:48:0:0:blue")[0]));
    for (const auto quality : {BgraVideoRenderer::Quality::Fast, BgraVideoRenderer::Quality::Best}) {
        BgraVideoRenderer renderer(quality);
        for (const QSize size : {QSize(33, 17), QSize(34, 17), QSize(127, 47), QSize(3, 3)}) {
            SCOPED_TRACE(testing::Message() << (quality == BgraVideoRenderer::Quality::Fast) << " " << size.width());
            const QImage image = renderer.ToBGRA(*picture, size);
            EXPECT_EQ(image.size(), size);
            for (const int y : {0, size.height() - 1}) {
                EXPECT_EQ(ColorName(image.pixelColor(0, y)), "red");
                EXPECT_EQ(ColorName(image.pixelColor(size.width() - 1, y)), "blue");
            }
        }
    }
}

TEST(JpegRenderer, ShowsGoodPicturesAndNamesBadOnes) {
    const auto canvas = std::make_shared<VideoCanvas>();
    std::atomic<int> iDone = 0;
    QSize size;
    QString sError;
    JpegRenderer renderer(canvas, [&](QSize decoded, const QString& sReason) {
        size = decoded;
        sError = sReason;
        ++iDone;
    });
    const auto render = [&](const QByteArray& abJPEG, bool bShow) {
        const int iBefore = iDone;
        renderer.Render(abJPEG, bShow);
        EXPECT_TRUE(WaitFor([&] { return iDone > iBefore; }));
        return ColorOf(canvas->LastPicture());
    };

    EXPECT_EQ(render(EncodeJpeg("red"), true), "red");
    EXPECT_EQ(size, QSize(160, 120));
    const QByteArray whole = RunFfmpeg("-f lavfi -i testsrc2 -frames:v 1 -f mjpeg -");
    for (const QByteArray& bad : {whole.left(whole.size() / 2), QByteArray("no picture"), QByteArray()}) {
        EXPECT_EQ(render(bad, true), "red");
        EXPECT_FALSE(sError.isEmpty());
    }
    EXPECT_EQ(render(EncodeJpeg("blue"), false), "red");
    EXPECT_EQ(sError, "");
    EXPECT_EQ(render(EncodeJpeg("blue", "98x50"), true), "blue");
    EXPECT_EQ(size, QSize(98, 50));
}

}  // namespace
