/*
 * Takes snapshots through the view's button and tells by colour where each picture came from: the
 * stream or a separate address. Each server gives a known colour, and the saved JPEG is read back
 * to compare. The cameras whose streams are MJPEG or JPEG must also refuse to record and leave no
 * recording.
 */
#include <gtest/gtest.h>

#include "ViewDriver.h"
#include "driver/Recordings.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/MjpegServer.h"
#include "support/RtspServer.h"
#include "support/SetUpCamera.h"
#include "support/WebServer.h"

namespace {

class ViewSnapshot : public testing::Test {
protected:
    /// Takes a snapshot and gives the picture of the file that is announced.
    QImage Take(const QString& sNameStart) {
        // Emptied first, so that the wait below ends on the file of this snapshot and not on that
        // of an earlier one.
        _desktop.sClipboardFile.clear();
        _ui.ClickControl("abbSnapshot");
        EXPECT_TRUE(WaitFor([&] { return !_desktop.sClipboardFile.isEmpty(); }));
        EXPECT_TRUE(_desktop.sClipboardFile.startsWith(MediaFolder(App::sPicturesFolderName).filePath(sNameStart)));
        EXPECT_TRUE(_ui.WaitForText(_desktop.sClipboardFile));
        return QImage(_desktop.sClipboardFile, "JPEG");
    }

    // Members are destroyed in reverse order, so the view goes first, while the desktop and the
    // expected reports still exist.
    ExpectedReports _counts{{"Positive experience: "}};
    FakeDesktop _desktop;
    ViewDriver _ui;
};

TEST_F(ViewSnapshot, OfAnMjpegCameraComesFromTheStreamWhichCannotBeRecorded) {
    MjpegServer server({{"colour", "blue"}});
    _ui.Show(CameraAt(server.Url(), "Gate:1"));
    ASSERT_TRUE(_ui.WaitForPicture("blue"));
    // The colon of the camera's name becomes an underscore in the file name.
    EXPECT_EQ(ColorName(Take("Gate_1 ").pixelColor(9, 9)), "blue");
    _ui.Screenshot("snapshot");

    _ui.ClickControl("abbRecord");
    EXPECT_EQ(_ui.TakeMessage(), "Recording is available for RTSP video streams only.");
    EXPECT_EQ(Recordings(), QStringList());
}

TEST_F(ViewSnapshot, OfAnRtspCameraNeedsAnAddressThatGivesAPicture) {
    RtspServer server;
    MjpegServer pictures({{"colour", "red"}});
    WebServer web;
    web.Route("/login", {{"body", "<html>Please log in.</html>"}});
    const auto camera = CameraAt(server.Url());
    _ui.Show(camera);
    ASSERT_TRUE(_ui.WaitForPicture());

    _ui.ClickControl("abbSnapshot");
    EXPECT_EQ(_ui.TakeMessage(), "Snapshot URL for this device has not been specified.");

    // The view shares this record, so a new address holds from the next click without showing the
    // camera again.
    camera->sUriSnapshot = web.Url("/login").toString();
    _ui.ClickControl("abbSnapshot");
    EXPECT_EQ(_ui.TakeMessage(), "Taking a snapshot failed.");
    // The login page was fetched but is no picture, so no file may be left. This has to be checked
    // before the snapshot that succeeds.
    EXPECT_TRUE(MediaFolder(App::sPicturesFolderName).isEmpty());

    camera->sUriSnapshot = pictures.SnapshotUrl().toString();
    EXPECT_EQ(ColorName(Take("Yard ").pixelColor(9, 9)), "red");
}

TEST_F(ViewSnapshot, OfAnOnvifCameraIsFetchedUnlessItStreamsJpegWhichCannotBeRecorded) {
    RtspServer server(nlohmann::json{{"color", "red"}});
    SimulatedDevice device({{"stream_uri", server.Url().toString().toStdString()}});
    _ui.Show(SetUpCamera(device, "Door"), "main");
    ASSERT_TRUE(_ui.WaitForPicture("red"));
    const QImage bars = Take("Door ");
    // A null image has no red pixel either and would pass the next check unnoticed.
    ASSERT_FALSE(bars.isNull());
    EXPECT_NE(ColorName(bars.pixelColor(9, 9)), "red");

    // The same camera now streams blue JPEG, so a blue snapshot can only come from the stream, not
    // from the device's own picture.
    server.Restart({{"codec", "jpeg"}, {"color", "blue"}});
    _ui.ClickControl("btRefresh");
    ASSERT_TRUE(_ui.WaitForPicture("blue"));
    EXPECT_EQ(ColorName(Take("Door ").pixelColor(9, 9)), "blue");

    _ui.ClickControl("abbRecord");
    EXPECT_THAT(_ui.TakeMessage().toStdString(), testing::StartsWith("Starting recording failed."));
    EXPECT_EQ(Recordings(), QStringList());
}

}  // namespace
