/*
 * Records a two-by-two wall of cameras and checks which files and which recording mark are left.
 * The fixture stores the cameras and the layout before a test starts its AppDriver, as the wall is
 * opened from what is stored. Leaving by the back button must clear the mark, while a requested
 * restart must keep it.
 */
#include <gtest/gtest.h>

#include "Walls.h"
#include "driver/Recordings.h"
#include "support/ExpectedReports.h"
#include "support/MediaJudge.h"
#include "support/RtspServer.h"

namespace {

class WallRecording : public testing::Test {
protected:
    /// A wall of four cameras that are all called the same.
    void SetUp() override {
        Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
        DeviceDictionary::Records cameras;
        // Name and address are the same four times, so four finished files show that such cameras
        // do not overwrite each other's recordings.
        for (int i = 0; i < 4; ++i) cameras.push_back(StreamCamera("Yard", NVTType::RTSP, _server.Url()));
        ListCameras(cameras);
        StoreLayout(2, 2, cameras);
    }

    [[nodiscard]] static bool OpenWall(Driver& app) {
        app.Click("btMultiView");
        return std::ranges::all_of(QStringList{"0,0", "0,1", "1,0", "1,1"},
                                   [&](const QString& sCell) { return CellShows(app, sCell, "red"); });
    }

    RtspServer _server{nlohmann::json{{"color", "red"}}};
    ExpectedReports _counts{{"Positive experience: "}};
};

TEST_F(WallRecording, RecordingAllAndLeavingGivesFourFinishedFiles) {
    AppDriver app;
    ASSERT_TRUE(OpenWall(app));
    WallCommand(app, "commandBar/abbRecord");
    ASSERT_TRUE(WaitForRecordingStarts(4));
    app.Screenshot("wall-recording");
    WallCommand(app, "abbBack");

    ASSERT_TRUE(WaitForFinishedRecordings(4));
    for (const QString& sFile : Recordings()) EXPECT_TRUE(Plays(sFile));
    EXPECT_FALSE(IsMarkedAsRecording());
}

TEST_F(WallRecording, EveryCellResumesAnInterruptedRecordingAndARestartKeepsTheMark) {
    // The stored mark alone must start the recordings: nothing clicks abbRecord here.
    Utility::SetSettingValue(Settings::sRecordingKey, true);
    AppDriver app;
    ASSERT_TRUE(OpenWall(app));
    ASSERT_TRUE(WaitForRecordingStarts(4));

    app.GetShell().Window().RequestRestart();
    ASSERT_TRUE(WaitForFinishedRecordings(4));
    EXPECT_TRUE(IsMarkedAsRecording());
}

}  // namespace
