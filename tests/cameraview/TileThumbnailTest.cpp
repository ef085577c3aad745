#include "ViewDriver.h"
#include "cameras/snapshots/Snapshot.h"
#include "playback/BgraVideoRenderer.h"
#include "playback/FfmpegVideoDecoder.h"
#include "support/Media.h"
#include "support/RtspServer.h"

namespace {

/// Whether each of the seven upper bars of a picture of colour bars keeps its colour from top to bottom. A picture
/// whose rows were read with the wrong length is sheared into diagonal stripes.
::testing::AssertionResult HasStraightBars(const QImage& picture) {
    if (picture.isNull()) return ::testing::AssertionFailure() << "no picture";
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (int iBar = 0; iBar < 7; ++iBar) {
        const int x = (2 * iBar + 1) * picture.width() / 14;
        const QColor top = picture.pixelColor(x, picture.height() / 20);
        for (int y = picture.height() / 20; y < picture.height() * 6 / 10; y += picture.height() / 20) {
            if (distance(picture.pixelColor(x, y), top) > 60) {
                return ::testing::AssertionFailure() << "bar " << iBar << " changes colour at " << x << "," << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(TileThumbnail, ARenderedPictureOfAnyWidthIsEncodedAsItIs) {
    // Rows are aligned to 32 pixels, and the fast scaler makes a column more at an odd width.
    const auto picture = FfmpegVideoDecoder(VideoEncoding::H264, {})
                             .Decode(BytesOf(EncodePictures("h264", "smptebars=s=1280x720:d=0.04")[0]));
    ASSERT_TRUE(picture);
    for (const auto quality : {BgraVideoRenderer::Quality::Fast, BgraVideoRenderer::Quality::Best}) {
        BgraVideoRenderer renderer(quality);
        for (const QSize size : {QSize(1280, 720), QSize(600, 338), QSize(601, 338), QSize(1279, 719)}) {
            SCOPED_TRACE(testing::Message() << (quality == BgraVideoRenderer::Quality::Fast ? "fast " : "best ")
                                            << size.width() << "x" << size.height());
            const QImage image = renderer.ToBGRA(*picture, size);
            const QByteArray bgra(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            const QImage jpeg = QImage::fromData(
                Await(Snapshot::BgraToJpegAsync(bgra, image.width(), image.height(), image.bytesPerLine())), "JPEG");
            ASSERT_EQ(jpeg.size(), size);
            EXPECT_TRUE(HasStraightBars(jpeg));
            for (const int y : {size.height() / 4, size.height() / 2}) {
                for (int iBar = 0; iBar < 7; ++iBar) {
                    const int x = (2 * iBar + 1) * size.width() / 14;
                    const QColor saved = jpeg.pixelColor(x, y);
                    const QColor source = image.pixelColor(x, y);
                    EXPECT_LT(std::abs(saved.red() - source.red()) + std::abs(saved.green() - source.green()) +
                                  std::abs(saved.blue() - source.blue()),
                              40)
                        << x << "," << y << ": " << saved.name().toStdString() << " for "
                        << source.name().toStdString();
                }
            }
        }
    }
}

/// The parameter is `bUseOpenSouce`: the tile's picture is the last decoded one, else one of a short recording.
class TileThumbnail : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(CameraView, TileThumbnail, testing::Bool());

TEST_P(TileThumbnail, OfAWallShowsStraightBars) {
    // Whole pictures of the last two have rows longer than their pixels, as the scaled ones of all have.
    const QSize sizes[]{{1280, 720}, {1280, 720}, {1366, 768}, {1290, 726}};
    auto streams = nlohmann::json::array();
    for (int iCell = 0; const QSize size : sizes) {
        streams.push_back({{"path", "/" + std::to_string(iCell++)},
                           {"pattern", "smptebars"},
                           {"width", size.width()},
                           {"height", size.height()}});
    }
    RtspServer server(streams);
    ViewDriver ui(2);
    std::vector<std::shared_ptr<NVTInfo>> cameras;
    for (int iCell = 0; iCell < 4; ++iCell) {
        cameras.push_back(CameraAt(server.Url("/" + QString::number(iCell)), QString("Cell %1").arg(iCell)));
        ui.View(iCell).SetUseOpenSouce(GetParam());
        ui.Show(cameras.back(), {}, iCell);
    }
    for (int iCell = 0; iCell < 4; ++iCell) ASSERT_TRUE(ui.WaitForPicture({}, iCell));

    SetTimeScale(0.01);  // long enough a look, and a short recording
    for (int iCell = 0; iCell < 4; ++iCell) ui.View(iCell).UserControlDeviceView_Unloaded();
    ui.Reopen();
    Await(PendingWork::AllDoneAsync());
    SetTimeScale(1);

    for (const auto& camera : cameras) {
        const QImage thumbnail(Await(Snapshot::GetLastSnapshotFileAsync(camera->sID())));
        EXPECT_EQ(thumbnail.width(), 600) << camera->sName.toStdString();
        EXPECT_TRUE(HasStraightBars(thumbnail)) << camera->sName.toStdString();
    }
}

}  // namespace
