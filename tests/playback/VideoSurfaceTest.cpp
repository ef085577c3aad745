#include "playback/VideoSurface.h"

#include <gtest/gtest.h>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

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

}  // namespace
