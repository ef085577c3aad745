// The cells of a wall that show one camera, or the channels of one recorder, log in to it together.

#include <gtest/gtest.h>

#include "Walls.h"
#include "cameraview/UserControlDeviceView.h"
#include "cameraview/ViewState.h"
#include "core/Strings.h"
#include "pages/multiview/MultiView.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/VideoDecoder.h"
#include "support/ScriptedRtsp.h"

namespace {

/// So many cameras on the recorder's one address, a path each, with these credentials.
DeviceDictionary::Records Channels(ScriptedRtsp& recorder, int iCount, onvif::TransportProtocol transport,
                                   const QString& sPassword) {
    DeviceDictionary::Records cameras;
    for (int i = 1; i <= iCount; ++i) {
        auto camera = StreamCamera("Channel " + QString::number(i), NVTType::RTSP,
                                   recorder.Url({}, "/channel" + QString::number(i)));
        camera->transportProtocol = transport;
        camera->sUserName = "admin";
        camera->sPassword = sPassword;
        cameras.push_back(camera);
    }
    return cameras;
}

QStringList Cells(int iRows, int iColumns) {
    QStringList cells;
    for (int i = 0; i < iRows * iColumns; ++i)
        cells << MultiViewConfiguration::GetGridCellKey(i / iColumns, i % iColumns);
    return cells;
}

/// Lists a channel of the recorder for each cell of a wall, with a wrong password, and stores the wall.
void StoreWrongWall(ScriptedRtsp& recorder, int iRows, int iColumns) {
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    const auto cameras = Channels(recorder, iRows * iColumns, onvif::TransportProtocol::RTSP, "wrong");
    ListCameras(cameras);
    StoreLayout(iRows, iColumns, cameras);
}

/// Whether every cell of the wall says `sText` over its missing picture.
bool EveryCellSays(AppDriver& app, int iRows, int iColumns, const QString& sText) {
    return std::ranges::all_of(Cells(iRows, iColumns), [&](const QString& sCell) {
        const QString sTip = "cell" + sCell + "/tbWait";
        return app.IsShown(sTip) && app.Text(sTip) == sText;
    });
}

/// Waits until every cell of the wall shows its stream.
[[nodiscard]] bool AllPlay(AppDriver& app) {
    return WaitFor([&] {
        const auto page = app.CurrentPage<MultiView>();
        if (!page) return false;
        const QVariantList cells = page->Cells();
        return !cells.isEmpty() && std::ranges::all_of(cells, [](const QVariant& cell) {
            const auto* view = cell.value<WallCell*>()->View();
            return view && view->State()->decoder && view->State()->decoder->bVideoPlayStarted == true &&
                   !view->State()->bShowStatus();
        });
    });
}

TEST(WallLogIns, FourCellsOfOneCameraOverTheTunnelAllPlayAfterARefusalOnItsHost) {
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    StrictCamera camera("secret");
    // Another service of the host has refused these credentials once, so that fewer than four log-ins may be under
    // way at a time.
    LogInRefusals::AddUpTo(LogInRefusals::LogInOf(QUrl("rtsp://127.0.0.1:9"), "admin", "secret"), 1);
    const auto cameras = Channels(camera, 1, onvif::TransportProtocol::HTTP, "secret");
    ListCameras(cameras);
    StoreLayout(2, 2, {cameras[0], cameras[0], cameras[0], cameras[0]});

    AppDriver app;
    app.Click("btMultiView");
    ASSERT_TRUE(AllPlay(app)) << camera.LogIns("GET") << " GET legs and " << camera.LogIns("DESCRIBE")
                              << " DESCRIBEs with credentials";
    app.Screenshot("wall-tunnel-after-a-refusal");
    EXPECT_GE(camera.LogIns("DESCRIBE"), 4);
    EXPECT_EQ(camera.RefusedLogIns(), 0);
    // They stay playing, and nothing is held back.
    RunFor(3s);
    EXPECT_TRUE(AllPlay(app));
    EXPECT_FALSE(LogInRefusals::IsHeldBack(LogInRefusals::LogInOf(camera.Url(), "admin", "secret")));
    EXPECT_TRUE(app.QuitAndWait());
}

TEST(WallLogIns, NineChannelsWithAWrongPasswordCostFourRefusalsInAll) {
    SetTimeScale(0.2);
    StrictCamera recorder("secret", {{"refusal_delay", 0.3}});  // all nine log-ins on their way at once
    StoreWrongWall(recorder, 3, 3);

    AppDriver app;
    app.Click("btMultiView");
    // A cell whose decoder was held back, and one that found the camera held back at its start, say the same.
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    ASSERT_TRUE(WaitFor([&] { return EveryCellSays(app, 3, 3, sRefused); }))
        << app.ScreenText().toStdString() << recorder.RefusedLogIns() << " refused";
    RunFor(Scaled(30s));
    EXPECT_EQ(recorder.RefusedLogIns(), LogInRefusals::kMax);
    app.Screenshot("wall-nine-refused");
    EXPECT_TRUE(app.QuitAndWait());
}

struct Silence {
    const char* sName;
    double fLogInDelay;  // seconds, at a tenth of the time, in which the app waits 3 s; negative: never
};

class WallUnansweredLogIns : public testing::TestWithParam<Silence> {};

INSTANTIATE_TEST_SUITE_P(, WallUnansweredLogIns,
                         testing::Values(Silence{"RefusedAfterTheAppGaveUp", 4.5}, Silence{"NeverAnswered", -1}),
                         [](const auto& info) { return info.param.sName; });

TEST_P(WallUnansweredLogIns, HoldEveryCellOfTheAccountBackInOneText) {
    // Four channels of a recorder that takes longer over a wrong password than the app waits for it, or never answers
    // one. Their log-ins go one at a time and are given up, until those without a verdict hold the account back: then
    // every cell says so, also those whose own log-in was given up before, which are set up again and held back.
    SetTimeScale(0.1);
    StrictCamera recorder("secret", {{"login_delay", GetParam().fLogInDelay}});
    StoreWrongWall(recorder, 2, 2);

    AppDriver app;
    app.Click("btMultiView");
    const QString sHeld = XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_");
    const auto account = LogInRefusals::LogInOf(recorder.Url(), "admin", "wrong");
    ASSERT_TRUE(WaitFor([&] {
        return LogInRefusals::HoldOf(account) == LogInRefusals::Hold::Unanswered && EveryCellSays(app, 2, 2, sHeld);
    })) << app.ScreenText().toStdString()
        << recorder.LogIns() << " log-ins";
    EXPECT_EQ(recorder.LogIns(), LogInRefusals::kMax);
    app.Screenshot("wall-held-back-without-a-verdict");
    EXPECT_TRUE(app.QuitAndWait());
}

}  // namespace
