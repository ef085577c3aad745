#include "playback/VideoSurface.h"

#include <gtest/gtest.h>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <functional>
#include <thread>

#include "playback/FFmpeg.h"
#include "playback/FfmpegVideoDecoder.h"
#include "support/Playback.h"
#include "support/Wait.h"

namespace {

PicturePtr MakePicture(const QString& sSource) {
    const QByteArray abJPEG = RunFfmpeg("-f lavfi -i " + sSource + " -frames:v 1 -f mjpeg -");
    return FfmpegVideoDecoder(VideoEncoding::JPEG, {}).Decode(BytesOf(abJPEG));
}

class VideoSurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        engine.addImportPath("qrc:/qt/qml");
        engine.setInitialProperties({{"img", QVariant::fromValue(canvas)}});
        engine.loadData(R"(
            import QtQuick
            import Kestrove.Playback
            Window {
                required property var img
                width: 200; height: 200; visible: true; color: "black"
                VideoSurface { objectName: "surface"; width: 160; height: 160; canvas: img; stretch: Stretch.Fill }
                Rectangle { objectName: "over"; x: 50; y: 30; width: 21; height: 13; color: "white"; visible: false }
                Rectangle { objectName: "beside"; x: 101; y: 91; width: 9; height: 7; color: "white"; visible: false }
                Item { objectName: "clipper"; x: 20; y: 30; width: 100; height: 90; clip: true }
            })",
                        QUrl("qrc:/Test.qml"));
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        ASSERT_TRUE(window);
        surface = window->findChild<VideoSurface*>("surface");
    }

    /// Waits until the window shows these colours at the points.
    void ExpectColors(const QString& sExpected, const std::vector<QPoint>& points) {
        QStringList seen;
        EXPECT_TRUE(WaitFor([&] {
            const QImage shot = window->grabWindow();
            seen.clear();
            for (const QPoint point : points) seen << ColorName(shot.pixelColor(point));
            return seen.join(' ') == sExpected;
        })) << seen.join(' ').toStdString();
    }

    /// What the window shows now, as its screen has it.
    QImage Shown() const { return window->screen()->grabWindow(window->winId()).toImage(); }

    std::shared_ptr<VideoCanvas> canvas = std::make_shared<VideoCanvas>();
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    VideoSurface* surface = nullptr;
};

TEST_F(VideoSurfaceTest, StretchesInFourWaysAndStaysInsideItsArea) {
    EXPECT_EQ(surface->GetStretch(), Stretch::Fill);
    canvas->Present(MakePicture("color=red:s=80x40,drawbox=0:0:16:40:blue:fill"));
    const std::vector<QPoint> points{{80, 8}, {8, 80}, {48, 80}, {80, 80}, {170, 80}};
    for (const auto& [stretch, sColors] : {std::pair{Stretch::Fill, "red blue red red black"},
                                           {Stretch::Uniform, "black blue red red black"},
                                           {Stretch::UniformToFill, "red red red red black"},
                                           {Stretch::None, "black black blue red black"}}) {
        surface->SetStretch(stretch);
        ExpectColors(sColors, points);
    }
    EXPECT_EQ(surface->PictureSize(), QSize(80, 40));
    canvas->Clear();
    ExpectColors("black", {{80, 80}});
}

TEST_F(VideoSurfaceTest, ABusyWindowGetsOnlyTheNewestPicture) {
    const auto red = MakePicture("color=red");
    const auto blue = MakePicture("color=blue:s=64x64");
    std::jthread([&] {
        for (int i = 0; i < 50; ++i) EXPECT_EQ(canvas->Present(red), i);
        canvas->Present(blue);
    }).join();
    ExpectColors("blue", {{80, 80}});
    EXPECT_EQ(canvas->ShownCount(), 1u);
}

TEST_F(VideoSurfaceTest, DrawsOneFrameForEachPictureAndNoneAfterIt) {
    int iFrames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++iFrames; });
    const PicturePtr pictures[] = {MakePicture("color=red"), MakePicture("color=blue:s=64x64")};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int iBefore = iFrames;
        std::jthread([&] { canvas->Present(pictures[i % 2]); }).join();
        ASSERT_TRUE(WaitFor([&] { return canvas->ShownCount() == std::uint64_t(i + 1) && iFrames > iBefore; }));
        const int iDrawn = iFrames;
        RunFor(100ms);
        // The first picture comes with the window's first frames.
        if (i == 0) continue;
        EXPECT_EQ(iDrawn, iBefore + 1);
        EXPECT_EQ(iFrames, iDrawn);
    }
}

TEST_F(VideoSurfaceTest, GetsAsManyPixelsAsItShowsAlsoWithoutANewPicture) {
    canvas->Present(MakePicture("color=red:s=640x480"));
    const auto isScaledTo = [&](QSize size) {
        return WaitFor([&] { return canvas->TakeFrame().image.size() == size; });
    };
    EXPECT_TRUE(isScaledTo({160, 160}));
    surface->SetZoom(2);
    EXPECT_TRUE(isScaledTo({320, 320}));
    surface->SetZoom(50);
    EXPECT_TRUE(isScaledTo({640, 480}));
    EXPECT_EQ(canvas->LastPicture()->ToImage().size(), QSize(640, 480));
}

TEST_F(VideoSurfaceTest, MayGoWhilePicturesStillCome) {
    const auto picture = MakePicture("color=red");
    const std::jthread decoder([&](std::stop_token stop) {
        while (!stop.stop_requested()) canvas->Present(picture);
    });
    ASSERT_TRUE(WaitFor([&] { return canvas->ShownCount() > 2; }));
    delete surface;
    ExpectColors("black", {{80, 80}});
}

/// The largest difference of one colour channel between a part of the window and the picture, faded so much.
int Difference(const QImage& shown, const QImage& picture, QRect area, double dOpacity = 1) {
    int iLargest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = picture.pixel(x, y);
            for (const int iShift : {0, 8, 16}) {
                const int iShown = (a >> iShift) & 0xFF, iPicture = (b >> iShift) & 0xFF;
                iLargest = std::max(iLargest, int(std::lround(std::abs(iShown - dOpacity * iPicture))));
            }
        }
    }
    return iLargest;
}

TEST_F(VideoSurfaceTest, DrawsPicturesAsTheirBitmapsAlsoScaledFadedAndWhereTheWindowIsDrawnInPart) {
    ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    // Where the window shows the picture, at that size, with the picture's pixel at its top left drawn at `at`.
    const auto expect = [&](const PicturePtr& picture, QRect area, QPoint at = {}, double dOpacity = 1,
                            QSize size = {}) {
        const QImage converted = BgraVideoRenderer(BgraVideoRenderer::Quality::Fast)
                                     .ToBGRA(*picture, size.isEmpty() ? picture->Size() : size)
                                     .copy(QRect(-at, QSize(200, 200)));
        int iDifference = 0;
        EXPECT_TRUE(WaitFor([&] {
            iDifference = Difference(Shown(), converted, area, dOpacity);
            return iDifference <= 2;
        })) << iDifference;
    };
    const QRect whole(0, 0, 160, 160);
    const auto first = MakePicture("testsrc2=s=160x160");
    canvas->Present(first);
    expect(first, whole);

    // Something over the picture that goes has the window drawn again only there, and what else lies over it stays.
    auto* over = window->findChild<QQuickItem*>("over");
    auto* beside = window->findChild<QQuickItem*>("beside");
    over->setVisible(true);
    beside->setVisible(true);
    ASSERT_TRUE(WaitFor([&] { return ColorName(Shown().pixelColor(105, 94)) == "white"; }));
    beside->setVisible(false);
    expect(first, {0, 50, 160, 110});
    EXPECT_EQ(ColorName(Shown().pixelColor(60, 36)), "white");
    over->setVisible(false);
    expect(first, whole);

    const auto second = MakePicture("testsrc2=s=160x160,hflip,negate");
    canvas->Present(second);
    expect(second, whole);
    surface->setOpacity(0.5);
    expect(second, whole, {}, 0.5);
    surface->setOpacity(1);

    // Scaled to the surface on the decoding thread.
    const auto scaled = MakePicture("testsrc2=s=320x240");
    canvas->Present(scaled);
    expect(scaled, whole, {}, 1, {160, 160});
    EXPECT_EQ(canvas->TakeFrame().image.size(), QSize(160, 160));

    // Larger than the surface by an odd number of pixels, and so cut between two colour samples.
    surface->SetStretch(Stretch::None);
    const auto larger = MakePicture("testsrc2=s=163x163");
    canvas->Present(larger);
    expect(larger, whole, {-1, -1});
}

TEST_F(VideoSurfaceTest, DrawsItsPictureWhereItLandsAlsoPartlyOutsideTheWindowOrClipped) {
    const auto picture = MakePicture("testsrc2=s=160x160");
    const QImage converted = BgraVideoRenderer(BgraVideoRenderer::Quality::Fast).ToBGRA(*picture, picture->Size());
    QImage black(200, 200, QImage::Format_RGB32);
    black.fill(Qt::black);
    canvas->Present(picture);
    auto* clipper = window->findChild<QQuickItem*>("clipper");
    // Where the surface goes, in its parent, and the part of the window where the picture then shows.
    const std::tuple<QQuickItem*, QPoint, QRect> cases[] = {
        {window->contentItem(), {60, 70}, {60, 70, 140, 130}},
        {window->contentItem(), {-30, -20}, {0, 0, 130, 140}},
        {clipper, {-30, -10}, {20, 30, 100, 90}},
        {window->contentItem(), {0, 0}, {0, 0, 160, 160}},
    };
    for (const auto& [parent, at, area] : cases) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        surface->setParentItem(parent);
        surface->setPosition(at);
        const QPoint origin = parent->mapToScene(at).toPoint();
        const QImage expected = converted.copy(QRect(-origin, QSize(200, 200)));
        int iDifference = 0;
        EXPECT_TRUE(WaitFor([&] {
            const QImage shown = Shown();
            iDifference = Difference(shown, expected, area);
            // Nothing of the picture beyond its parent's clip, nor beyond where it lies.
            for (const QRect& beyond : QRegion(0, 0, 200, 200) - area) {
                iDifference = std::max(iDifference, Difference(shown, black, beyond));
            }
            return iDifference <= 2;
        })) << iDifference;
    }
}

TEST_F(VideoSurfaceTest, FollowsAStreamThatChangesItsSizeAndFormat) {
    // Smaller than the surface and larger, of odd sizes, in JPEG's three layouts, and 10-bit H.265, which swscale
    // converts: each where it belongs, as its bitmap would show it.
    const auto tenBits = RunFfmpeg(
        "-f lavfi -i testsrc2=s=1280x720 -frames:v 1 -pix_fmt yuv420p10le -c:v libx265 "
        "-x265-params log-level=error:bframes=0 -f hevc -");
    const PicturePtr stream[] = {
        MakePicture("testsrc2=s=96x55,format=yuvj422p"),
        FfmpegVideoDecoder(VideoEncoding::H265, {}).Decode(BytesOf(tenBits)),
        MakePicture("testsrc2=s=163x163"),
        MakePicture("testsrc2=s=333x111,format=yuvj444p"),
        MakePicture("testsrc2=s=1280x720"),
    };
    ASSERT_TRUE(stream[1]);
    ASSERT_EQ(stream[1]->Frame().format, AV_PIX_FMT_YUV420P10LE);
    surface->SetStretch(Stretch::Uniform);
    for (int iRound = 0; iRound < 2; ++iRound) {
        for (const PicturePtr& picture : stream) {
            ASSERT_TRUE(picture);
            const QRect placed = PlacePicture(picture->Size(), {160, 160}, Stretch::Uniform);
            const QImage converted = BgraVideoRenderer(BgraVideoRenderer::Quality::Fast)
                                         .ToBGRA(*picture, placed.size())
                                         .copy(QRect(-placed.topLeft(), QSize(200, 200)));
            canvas->Present(picture);
            int iDifference = 0;
            EXPECT_TRUE(WaitFor([&] {
                iDifference = Difference(Shown(), converted, placed);
                return iDifference <= 2;
            })) << picture->Size().width()
                << "x" << picture->Size().height() << ": " << iDifference;
        }
    }
}

TEST_F(VideoSurfaceTest, ConvertsNothingOnTheUiThreadAlsoZoomedTurnedOrFaded) {
    // Each picture comes from a decoding thread and is drawn: of the surface's size, scaled, zoomed, turned, faded,
    // and in another layout.
    const std::tuple<QString, std::function<void()>, QString> cases[] = {
        {"color=red:s=160x160", [] {}, "red"},
        {"color=lime:s=320x240", [] {}, "green"},
        {"color=blue:s=640x480", [&] { surface->SetZoom(2); }, "blue"},
        {"color=red:s=161x161", [&] { surface->setRotation(30); }, "red"},
        {"color=white:s=160x160", [&] { surface->setOpacity(0.5); }, "white"},
        {"color=lime:s=96x55,format=yuvj422p", [&] { surface->setOpacity(1); }, "green"},
    };
    const std::uint64_t iBefore = BgraVideoRenderer::ConvertedOnThisThread();
    for (const auto& [sSource, change, sColor] : cases) {
        SCOPED_TRACE(sSource.toStdString());
        const PicturePtr picture = MakePicture(sSource);
        ASSERT_TRUE(picture);
        change();
        std::jthread([&] { canvas->Present(picture); }).join();
        ExpectColors(sColor, {{80, 80}});
        EXPECT_EQ(BgraVideoRenderer::ConvertedOnThisThread(), iBefore);
    }
}

}  // namespace
