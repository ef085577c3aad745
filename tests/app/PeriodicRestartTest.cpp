#include <csignal>

#include <gtest/gtest.h>

#include "core/Settings.h"
#include "driver/AppProcess.h"
#include "driver/CameraRecords.h"
#include "driver/Recordings.h"
#include "pages/common/layouts/LayoutFiles.h"
#include "support/MediaJudge.h"
#include "support/RtspServer.h"

namespace {

constexpr auto kStarting = "App starting.";
constexpr auto kCrashNoticed = "multiview crash detected";

/// The files that are whole, leaving out those still being written.
QStringList FinishedRecordings() {
    return Recordings().filter(QRegularExpression("^(?!.*_backup).*\\.mp4$"));
}

class PeriodicRestart : public testing::Test {
protected:
    /// A wall of two cameras that opens at the start, was recording when the last run ended, and restarts after a
    /// minute, which passes in 18 s here.
    void SetUp() override {
        DeviceDictionary::Records cameras;
        for (const QString sName : {"Gate", "Yard"})
            cameras.push_back(StreamCamera(sName, NVTType::RTSP, _server.Url()));
        ListCameras(cameras);
        const auto mvc = std::make_shared<MultiViewConfiguration>();
        mvc->sName = "Yard";
        mvc->iRowCount = 1;
        mvc->iColumnCount = 2;
        for (int iColumn = 0; iColumn < 2; ++iColumn)
            mvc->SetCell(0, iColumn, std::make_shared<StreamInfo>(StreamInfo{.ni = cameras[iColumn]}));
        Await(LayoutFiles::SaveMVCAsync(mvc));

        Utility::SetSettingValue(Settings::sInitialFullScreenKey, false);
        Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
        Utility::SetSettingValue(Settings::sStartWithMultiViewKey, true);
        Utility::SetSettingValue(Settings::sRecordingKey, true);
        Utility::SetSettingValue(Settings::sStartAppWithInterval, true);
        Utility::SetSettingValue(Settings::sRestartAppIntervalMin, 1);
    }

    RtspServer _server{nlohmann::json{{"color", "red"}}};
    const QHash<QString, QString> _shortMinutes{{"KESTROVE_TIME_SCALE", "0.3"}};
};

TEST_F(PeriodicRestart, TheWallFinishesItsFilesRecordsAgainInTheNewProcessAndOnlyAKillCountsAsACrash) {
    AppProcess app({}, _shortMinutes);
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted, 2));
    EXPECT_TRUE(FinishedRecordings().isEmpty());

    // Quitting waits for the files, so they are whole by the time the program has started again.
    ASSERT_TRUE(app.WaitForLog(kStarting, 2));
    const QStringList firstRun = FinishedRecordings();
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted, 4));
    ASSERT_EQ(firstRun.size(), 2);
    for (const QString& sFile : firstRun) EXPECT_TRUE(Plays(sFile));
    EXPECT_FALSE(app.Log().contains(kCrashNoticed));

    // Killed while the wall shows and records, the next run tells of the crash.
    Utility::SetSettingValue(Settings::sStartAppWithInterval, false);
    EXPECT_EQ(app.End(SIGKILL), -1);
    AppProcess next;
    EXPECT_TRUE(next.WaitForLog(kCrashNoticed));
    ASSERT_TRUE(next.WaitForLog(kRecordingStarted, 2));
    EXPECT_EQ(next.End(SIGTERM), 0);
    EXPECT_EQ(FinishedRecordings().size(), 4);
}

}  // namespace
