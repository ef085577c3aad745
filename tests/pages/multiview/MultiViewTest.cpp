#include <gtest/gtest.h>

#include <csignal>

#include <QCursor>
#include <QGuiApplication>

#include "Walls.h"
#include "controls/AppWindow.h"
#include "core/Dialogs.h"
#include "core/Strings.h"
#include "driver/AppProcess.h"
#include "pages/common/layouts/LayoutArchive.h"
#include "pages/multiview/MultiView.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/MjpegServer.h"
#include "support/RtspServer.h"
#include "support/ScriptedRtsp.h"
#include "support/SetUpCamera.h"

namespace {

TEST(MultiView, ShowsEachCameraInItsCellAndReopensOnlyTheOneThatChanges) {
    Utility::SetSettingValue(Settings::sInitialFullScreenKey, false);
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    RtspServer server(nlohmann::json::array({{{"path", "/red"}, {"color", "red"}},
                                             {{"path", "/green"}, {"color", "green"}},
                                             {{"path", "/blue"}, {"color", "blue"}}}));
    RtspServer dying(nlohmann::json{{"color", "white"}});
    DeviceDictionary::Records cameras;
    for (const QString sColor : {"red", "green", "blue"}) {
        cameras.push_back(StreamCamera(sColor, NVTType::RTSP, server.Url('/' + sColor)));
    }
    cameras.push_back(StreamCamera("white", NVTType::RTSP, dying.Url()));
    ListCameras(cameras);

    AppDriver app;
    app.Click("btMultiView");
    ASSERT_TRUE(CellShows(app, "0,0", "red") && CellShows(app, "0,1", "green"));
    ASSERT_TRUE(CellShows(app, "1,0", "blue") && CellShows(app, "1,1", "white"));
    EXPECT_EQ(LastLayout()->ToString(), "My Configuration (2x2)");
    app.MoveTo({200, 200});
    app.Screenshot("wall");

    const int iPlays = server.Count("PLAY");
    dying.Stop();
    app.Click("cell0,1", Qt::RightButton);
    app.Screenshot("wall-choice");
    app.Click("device2");
    ASSERT_TRUE(CellShows(app, "0,1", "blue"));
    EXPECT_TRUE(CellShows(app, "0,0", "red"));
    EXPECT_EQ(server.Count("PLAY"), iPlays + 1);

    const auto page = app.CurrentPage<MultiView>();
    page->ShowCellAlone(1, 0, true);
    page->SetFullScree(true);
    EXPECT_FALSE(app.IsShown("cell0,0"));
    app.Click("cell1,0", Qt::RightButton);
    EXPECT_FALSE(page->bDeviceSelecting());
    WallCommand(app, "abbBack");

    app.Click("cell0,0", Qt::RightButton);
    app.Click("buttonDeleteDevice");
    app.Key(Qt::Key_Backspace);
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    EXPECT_FALSE(LastLayout()->Cell(0, 0)->ni);
    EXPECT_EQ(LastLayout()->Cell(0, 1)->ni->gID, cameras[2]->gID);
    EXPECT_TRUE(app.QuitAndWait());
}

TEST(MultiView, ShowsThirtySixStreamsOfOneHost) {
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    MjpegServer server({{"colour", "blue"}});
    DeviceDictionary::Records cameras;
    for (int i = 0; i < 36; ++i) cameras.push_back(StreamCamera(QString::number(i), NVTType::MJPEG, server.Url()));
    ListCameras(cameras);
    StoreLayout(6, 6, cameras);

    AppDriver app;
    app.Click("btMultiView");
    for (int i = 0; i < 36; ++i) {
        ASSERT_TRUE(CellShows(app, MultiViewConfiguration::GetGridCellKey(i / 6, i % 6), "blue")) << i;
    }
    app.Key(Qt::Key_Backspace);
    EXPECT_TRUE(WaitFor([&] { return server.OpenStreams() == 0; }));
    EXPECT_TRUE(app.QuitAndWait());
}

TEST(MultiView, CamerasThatAreSilentOrRefuseLeaveTheOthersStreaming) {
    SetTimeScale(0.2);
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    MjpegServer live({{"colour", "blue"}});
    MjpegServer silent({{"stalled", true}});
    const DeviceDictionary::Records cameras{StreamCamera("live", NVTType::MJPEG, live.Url()),
                                            StreamCamera("silent", NVTType::MJPEG, silent.Url()),
                                            StreamCamera("refused", NVTType::MJPEG, QUrl("http://127.0.0.1:9/"))};
    ListCameras(cameras);
    StoreLayout(1, 3, cameras);
    const auto streamsAsked = [](MjpegServer& server) {
        const auto requests = server.Requests();
        return std::ranges::count_if(requests, [&](const auto& request) { return request["path"] == "/video.mjpg"; });
    };

    AppDriver app;
    app.Click("btMultiView");
    ASSERT_TRUE(CellShows(app, "0,0", "blue"));
    // The silent camera is given up on and asked again, more than once.
    ASSERT_TRUE(WaitFor([&] { return streamsAsked(silent) >= 3; }));
    live.Set({{"colour", "green"}});
    EXPECT_TRUE(CellShows(app, "0,0", "green"));
    EXPECT_EQ(streamsAsked(live), 1);
    EXPECT_EQ(live.OpenStreams(), 1);
}

TEST(MultiView, ACameraThatRefusedThePasswordIsAskedOnceByTheWallAndNotAgainByItsPage) {
    SetTimeScale(0.1);
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    Utility::SetSettingValue(Settings::sInitialFullScreenSingleViewKey, false);
    RtspServer red({{"color", "red"}});
    ScriptedRtsp refusing(ScriptedRtsp::Refusing());
    auto locked = StreamCamera("Locked", NVTType::RTSP, refusing.Url());
    locked->sUserName = "admin";
    locked->sPassword = "wrong";
    const DeviceDictionary::Records cameras{locked, StreamCamera("Red", NVTType::RTSP, red.Url())};
    ListCameras(cameras);
    StoreLayout(1, 2, cameras);

    AppDriver app;
    app.Resize(1920, 1080);
    app.Click("btMultiView");
    ASSERT_TRUE(CellShows(app, "0,1", "red"));
    ASSERT_TRUE(app.WaitForText(XRUtils::GetString("the_camera_refused_the_user_name_or_password_")));
    RunFor(Scaled(70s));
    EXPECT_EQ(refusing.LogIns("DESCRIBE"), 1);
    EXPECT_FALSE(app.IsShown("cell0,0/progressRing")) << "nothing is being tried";
    app.MoveTo({200, 200});
    app.Screenshot("wall-refused");
    app.Resize(640, 480);
    app.Screenshot("wall-refused-small");
    app.Resize(1920, 1080);

    WallCommand(app, "abbBack");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    app.Click("tile0");
    ASSERT_TRUE(app.WaitForPage(PageId::Display));
    ASSERT_TRUE(app.WaitForText(XRUtils::GetString("the_camera_refused_the_user_name_or_password_")));
    RunFor(Scaled(20s));
    EXPECT_EQ(refusing.LogIns("DESCRIBE"), 1);
    app.Screenshot("single-refused");
    app.Resize(640, 480);
    app.Screenshot("single-refused-small");
    EXPECT_TRUE(app.QuitAndWait());
}

TEST(MultiView, OneKeyGoesBackOnePage) {
    ListCameras({StreamCamera("off", NVTType::MJPEG, QUrl("http://127.0.0.1:9/"))});
    StoreLayout(1, 1);
    AppDriver app;
    app.Open(PageId::Settings);
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Back}) {
        app.Open(PageId::MultiView);
        app.Find("cell0,0");
        app.Key(key);
        ASSERT_TRUE(app.WaitForPage(PageId::Settings)) << key;
        RunFor(300ms);
        EXPECT_EQ(app.GetShell().RootFrame()->CurrentId(), PageId::Settings) << key;
    }
}

TEST(MultiView, AnImportedLayoutPlaysIsMutedAndIsNotLeftByTyping) {
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    Utility::SetSettingValue(Settings::SupportEmailAddress, "help@example.test");  // so that the log may be mailed
    MjpegServer server({{"colour", "blue"}});
    const auto camera = StreamCamera("Gate", NVTType::MJPEG, server.Url());
    ListCameras({camera});
    const auto mvc = StoreLayout(1, 2, {camera});
    mvc->Cell(0, 0)->bMuted = false;
    Await(LayoutFiles::SaveMVCAsync(mvc));
    const QString sArchive = Folders::Cache() + "/walls.mvc";
    LayoutArchive::Export(sArchive);
    Await(LayoutFiles::DeleteAsync(mvc->FileName()));
    ASSERT_EQ(LayoutArchive::Import(sArchive), 1);

    AppDriver app;
    app.Click("btMultiView");
    ASSERT_TRUE(CellShows(app, "0,0", "blue"));
    ASSERT_FALSE(LastLayout()->Cell(0, 0)->bMuted);
    WallCommand(app, "abbMuteAll");
    app.Key(Qt::Key_Backspace);
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    EXPECT_TRUE(LastLayout()->Cell(0, 0)->bMuted);

    app.Click("btMultiView");
    ASSERT_TRUE(CellShows(app, "0,0", "blue"));
    WallCommand(app, "abbEmailLog");
    app.Click("abbMail");
    app.Type("tbSubject", "Gate!");
    app.Key(Qt::Key_Backspace);
    RunFor(200ms);
    EXPECT_EQ(app.Text("tbSubject"), "Gate");
    EXPECT_TRUE(app.IsShown("cell0,0"));
}

TEST(MultiView, SendsTheUserBackWhenThereIsNoCamera) {
    AppDriver app;
    app.Click("btMultiView");
    EXPECT_TRUE(app.TakeMessage().startsWith("Please add some devices"));
    EXPECT_TRUE(app.WaitForPage(PageId::MainPage));
}

TEST(MultiView, TheLogThatTheWallShowsSaysWhereADamagedLayoutWent) {
    ListCameras({StreamCamera("off", NVTType::MJPEG, QUrl("http://127.0.0.1:9/"))});
    const QString sPath = LayoutFiles::OpenFolder() + '/' + StoreLayout(1, 1)->FileName();
    FileSystem::ReplaceFile(sPath, "{\"guid\":");  // a write cut short
    AppDriver app;
    app.Click("btMultiView");
    EXPECT_TRUE(app.TakeMessage().contains("You may need to recreate the multi-view configuration."));
    app.Find("cell0,1");  // the default layout in its place

    WallCommand(app, "abbEmailLog");
    app.Screenshot("wall-log-damaged-layout");
    const QString sLog = app.Text("ucTextForEmail/tbText");
    EXPECT_TRUE(sLog.contains("kept as " + sPath + ".damaged")) << qPrintable(sLog);
    EXPECT_EQ(FileSystem::ReadFile(sPath + ".damaged"), "{\"guid\":");
}

TEST(MultiView, ThePointerHidesWithTheCommandsButNotOverAQuestionNorAfterTheWall) {
    const auto camera = StreamCamera("off", NVTType::MJPEG, QUrl("http://127.0.0.1:9/"));
    ListCameras({camera});
    StoreLayout(1, 1, {camera});
    const auto hidden = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::BlankCursor;
    };
    AppDriver app;
    app.Click("btMultiView");
    app.Find("cell0,0");
    ASSERT_TRUE(WaitFor(hidden, 5s));
    app.MoveTo({200, 200});
    EXPECT_FALSE(hidden());

    auto question = Utility::ShowConfirmationDialogAsync("Delete", "Delete this preset?", "Yes", "No");
    app.Find("questionDialog");
    RunFor(4s);
    EXPECT_FALSE(app.IsShown("abbMuteAll"));
    EXPECT_FALSE(hidden());
    app.Answer(false);
    EXPECT_FALSE(Await(std::move(question)));
    ASSERT_TRUE(WaitFor(hidden, 5s));

    app.Key(Qt::Key_Backspace);
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    EXPECT_FALSE(hidden());
}

/// A wall of two cells whose first is an ONVIF camera set up beforehand, so that the wall opens on the choice of its
/// profile.
struct WallOfAnONVIFCamera {
    WallOfAnONVIFCamera() {
        ListCameras({camera});
        StoreLayout(1, 2, {camera});
    }

    const ExpectedReports counts{{"Positive experience: "}};
    const RtspServer stream;
    SimulatedDevice device{{{"stream_uri", stream.Url().toString().toStdString()}}};
    const std::shared_ptr<NVTInfo> camera = SetUpCamera(device, "Gate");
};

TEST(MultiView, TheChoiceOfProfileStaysWhereItOpenedWhenTheHandWakesTheBars) {
    const WallOfAnONVIFCamera wall;
    AppDriver app;
    for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
        app.Resize(size.width(), size.height());
        app.Click("btMultiView");
        auto* cancel = app.Find("cell0,0/btMediaProfileCancel");
        ASSERT_TRUE(WaitFor([&] { return !app.IsShown("commandBar"); }));
        const QPointF place = cancel->mapToScene({0, 0});
        app.Screenshot(QString("wall-profiles-%1").arg(size.width()));

        app.MoveTo(app.Reach(cancel) + QPoint(1, 1));
        ASSERT_TRUE(app.IsShown("commandBar"));
        EXPECT_EQ(cancel->mapToScene({0, 0}), place) << size.width();
        app.Click(cancel);
        EXPECT_TRUE(WaitFor([&] { return !app.IsShown("gridProfiles"); }));
        app.Screenshot(QString("wall-profiles-chosen-%1").arg(size.width()));
        WallCommand(app, "abbBack");
        ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    }
}

TEST(MultiView, EscapeOverTheFullScreenClosesTheChoiceOfProfileOrOfCameraAndNothingMore) {
    const WallOfAnONVIFCamera wall;
    AppDriver app;
    app.Click("btMultiView");
    ASSERT_TRUE(WaitFor([&] { return app.IsShown("cell0,0/gridProfiles"); }));
    AppWindow& window = app.GetShell().Window();
    window.SetFullScreen(true);
    ASSERT_TRUE(WaitFor([&] { return window.IsFullScreen(); }));

    app.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !app.IsShown("gridProfiles"); }));
    EXPECT_TRUE(window.IsFullScreen());
    const auto page = app.CurrentPage<MultiView>();
    app.Click("cell0,1", Qt::RightButton);
    ASSERT_TRUE(WaitFor([&] { return page->bDeviceSelecting(); }));
    app.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !page->bDeviceSelecting(); }));
    EXPECT_TRUE(window.IsFullScreen());
    app.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !window.IsFullScreen(); }));
}

TEST(MultiView, LayoutsAreAddedEditedChosenAndDeleted) {
    ListCameras({StreamCamera("off", NVTType::MJPEG, QUrl("http://127.0.0.1:9/"))});
    const auto first = StoreLayout(1, 2);
    AppDriver app;
    app.Click("btMultiView");
    app.Find("cell0,1");
    WallCommand(app, "abbConfigManagement");
    app.Click("abbAdd");
    app.Pick("cbColumnCount", "3");
    app.Screenshot("wall-options");
    app.Click("abbSave");
    EXPECT_EQ(app.Text("tbCurrent"), "My Multi-view Configuration (2x3)");
    app.Screenshot("wall-layouts");

    const QString sFirstRow = "layout" + QString::number(LayoutFiles::ListFileNames().indexOf(first->FileName()));
    app.Click(sFirstRow == "layout0" ? "layout1/abbDelete" : "layout0/abbDelete");
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("layout1"); }));
    EXPECT_EQ(LayoutFiles::ListFileNames(), QStringList{first->FileName()});
    app.Click("layout0");
    app.Find("cell0,1");
    EXPECT_EQ(Utility::GetOrSetDefaultSettingValue(Settings::sDecoderTypeKey), DecoderType::Windows);
    app.Resize(640, 480);
    app.MoveTo({200, 200});
    app.Screenshot("wall-small");
    const auto textSize = [&](const QString& sCell) {
        return app.Find(sCell + "/tbWait")->property("font").value<QFont>().pixelSize();
    };
    EXPECT_EQ(textSize("cell0,0"), textSize("cell0,1")) << "cells a pixel apart should look alike";

    WallCommand(app, "abbSetting");
    ASSERT_TRUE(WaitFor([&] { return app.Text("tbName") == "Yard"; }));
    app.Pick("cbRowCount", "3");
    app.Click("abbSave");
    app.Find("cell2,1");
    EXPECT_EQ(LastLayout()->guid, first->guid);
}

TEST(MultiView, AKillIsNoticedAtTheNextStartAndAnOrderlyEndIsNot) {
    ListCameras({StreamCamera("off", NVTType::MJPEG, QUrl("http://127.0.0.1:9/"))});
    StoreLayout(1, 1);
    Utility::SetSettingValue(Settings::sStartWithMultiViewKey, true);
    const auto noticesCrash = [](int iEndingSignal) {
        AppProcess app;
        EXPECT_TRUE(app.WaitForLog("Memory Limit (MB): "));
        RunFor(500ms);
        const bool bNoticed = app.Log().contains("multiview crash detected");
        app.End(iEndingSignal);
        return bNoticed;
    };
    EXPECT_FALSE(noticesCrash(SIGKILL));
    EXPECT_TRUE(noticesCrash(SIGTERM));
    EXPECT_FALSE(noticesCrash(SIGTERM));
}

TEST(MultiView, AsksForARestartOnlyAfterAnIntervalOfAMinuteOrMore) {
    SetTimeScale(0.005);
    ListCameras({StreamCamera("unused", NVTType::MJPEG, QUrl("http://127.0.0.1:9/"))});
    StoreLayout(1, 1);
    Utility::SetSettingValue(Settings::sStartAppWithInterval, true);
    AppDriver app;
    int iRestarts = 0;
    AppWindow& window = app.GetShell().Window();
    QObject::disconnect(&window, &AppWindow::restartRequested, nullptr, nullptr);
    QObject::connect(&window, &AppWindow::restartRequested, [&] { ++iRestarts; });

    for (const int iMinutes : {0, 1}) {
        Utility::SetSettingValue(Settings::sRestartAppIntervalMin, iMinutes);
        app.Click("btMultiView");
        app.Find("cell0,0");
        RunFor(Scaled(2min));
        EXPECT_TRUE(WaitFor([&] { return iRestarts == iMinutes; }));
        app.Key(Qt::Key_Backspace);
    }
}

TEST(MemoryMonitor, ActsOnEveryLeakButTellsTheUserOnce) {
    SetTimeScale(0.001);
    FakeDesktop desktop;
    ExpectedReports reports({"Memory leak.", "Memory usage after"});
    MemoryStatus status{.AppMemoryUsage = 900 << 20, .AppMemoryUsageLimit = 1000 << 20};
    MemoryMonitor monitor([&] { return status; });
    const CancelToken left;
    auto running = monitor.RunAsync({}, left);

    RunFor(Scaled(20min));
    EXPECT_EQ(reports.Count(), 0) << "high, but no higher than at the start";
    status.AppMemoryUsage = 1100 << 20;
    EXPECT_TRUE(WaitFor([&] { return reports.Count("Memory usage after") == 2; }));
    EXPECT_EQ(desktop.toasts.size(), 1u);
    left.Cancel();
    Await(std::move(running));
}

}  // namespace
