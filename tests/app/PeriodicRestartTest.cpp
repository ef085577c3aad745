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

TEST_F(PeriodicRestart, TheWallFinishesItsFilesAndRecordsAgainInTheNewProcess) {
    AppProcess app({}, _shortMinutes);
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted, 2));
    EXPECT_TRUE(FinishedRecordings().isEmpty());

    // Quitting waits for the files, so they are whole by the time the program has started again.
    ASSERT_TRUE(app.WaitForLog(kStarting, 2));
    EXPECT_EQ(FinishedRecordings().size(), 2);
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted, 4));
    EXPECT_FALSE(app.Log().contains(kCrashNoticed));

    // Once the new files hold pictures, an orderly end finishes them too.
    ASSERT_TRUE(WaitFor([] {
        const QStringList growing = Recordings("*_backup*");
        return growing.size() == 2 &&
               std::ranges::all_of(growing, [](const QString& sFile) { return QFileInfo(sFile).size() > 20'000; });
    }));
    EXPECT_EQ(app.End(SIGTERM), 0);
    const QStringList files = FinishedRecordings();
    ASSERT_EQ(files.size(), 4);
    for (const QString& sFile : files) EXPECT_TRUE(Plays(sFile));
}

}  // namespace
