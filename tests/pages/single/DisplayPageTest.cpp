/*
 * Drives the page that shows a single camera, from the tile that opens it to the way back, against
 * simulated cameras. Each test stores its cameras with ListCameras before it starts the app, then
 * opens a view and waits for a picture of a known colour. Results are read on both sides: what the
 * page shows or saves, and what the servers counted, such as PLAY against TEARDOWN or refused
 * log-ins. Settings and log-in memory outlive one AppDriver, which the restart test relies on and
 * partly clears by hand.
 */
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <optional>

#include "Watching.h"
#include "cameras/list/ListFiles.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameraview/recording/RecordingMark.h"
#include "controls/AppWindow.h"
#include "controls/LifeCycle.h"
#include "pages/single/DisplayPage.h"
#include "platform/HttpAuthentication.h"
#include "platform/logins/LogInRefusals.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/MjpegServer.h"
#include "support/RtspServer.h"
#include "support/ScriptedRtsp.h"
#include "support/SetUpCamera.h"

namespace {

using Utility::GetOrSetDefaultSettingValue;
using Utility::SetSettingValue;

// Turns the tiles' periodic update off, so that the main page does not ask the cameras for
// pictures of its own and the servers' counts come from the views. The parameterised fixtures
// below inherit this.
class DisplayPageTest : public testing::Test {
    void SetUp() override {
        StayWindowed();
        SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    }

    ExpectedReports _counts{{"Positive experience: "}};
};

TEST_F(DisplayPageTest, APendingCameraBecomesUsableAndPreviousAndNextGoRoundTheList) {
    RtspServer rtsp(nlohmann::json::array(
        {{{"path", "/onvif"}, {"width", 640}, {"height", 360}}, {{"path", "/plain"}, {"color", "red"}}}));
    SimulatedDevice device({{"stream_uri", rtsp.Url("/onvif").toString().toStdString()}});
    MjpegServer mjpeg({{"colour", "blue"}});
    const auto onvif = std::make_shared<NVTInfo>("Front door", "", "", device.Address(), SimulatedDevice::kUser,
                                                 SimulatedDevice::kPassword);
    onvif->mvtTye = NVTType::ONVIF;
    // Stored as not yet asked for its ONVIF details; the app has to fetch them and clear the flag
    // by itself, which the test awaits before it clicks the tile.
    onvif->bONVIFInfoPending = true;
    ListCameras({onvif, StreamCamera("Yard", NVTType::RTSP, rtsp.Url("/plain")),
                 StreamCamera("Garden", NVTType::MJPEG, mjpeg.Url())});

    AppDriver app;
    ASSERT_TRUE(WaitFor([&] { return !onvif->bONVIFInfoPending; }));
    app.Click("tile0");
    ASSERT_TRUE(ShowsMotion(app));
    Command(app, "abtbDigitalPTZ");
    app.Screenshot("display");
    // Read back from the data file, not from the camera in memory, so the switch must have been
    // saved.
    EXPECT_TRUE(WaitFor([] { return CamerasIn(DataFile()).Values()[0]->bForcedDigitalPTZ; }));
    app.Resize(640, 480);
    Command(app, "abbVideoInformation");
    app.Screenshot("display-small");
    Command(app, "abbVideoInformation");

    // With three cameras, Next goes from Front door to Yard, Garden and round to Front door again;
    // Previous then wraps the other way, to Garden.
    Command(app, "btNextCamera");
    EXPECT_TRUE(Shows(app, "red"));
    EXPECT_FALSE(app.CurrentPage<DisplayPage>()->property("bDigitalPTZOverrideAvailable").toBool());
    Command(app, "btNextCamera");
    EXPECT_TRUE(Shows(app, "blue"));
    Command(app, "btNextCamera");
    // Moving on must also close the stream of the camera that was left.
    EXPECT_TRUE(WaitFor([&] { return mjpeg.OpenStreams() == 0; }));
    EXPECT_TRUE(ShowsMotion(app));
    Command(app, "btPreviousCamera");
    EXPECT_TRUE(Shows(app, "blue"));
    // The colour changes while the view is open, so a picture kept from before cannot pass.
    mjpeg.Set({{"colour", "lime"}});
    EXPECT_TRUE(Shows(app, "green"));

    Command(app, "abbBack");
    EXPECT_TRUE(app.WaitForPage(PageId::MainPage));
    // Every session that was started has been ended, however many the steps above needed.
    EXPECT_TRUE(WaitFor([&] { return mjpeg.OpenStreams() == 0 && rtsp.Count("TEARDOWN") == rtsp.Count("PLAY"); }));
}

class LeavingACamera : public DisplayPageTest, public testing::WithParamInterface<const char*> {};

TEST_P(LeavingACamera, LeavesAThumbnailAndTearsTheSessionDown) {
    RtspServer server({{"codec", GetParam()}, {"color", "red"}});
    const auto camera = StreamCamera("Yard", NVTType::RTSP, server.Url());
    ListCameras({camera});
    // Starting with the camera's ID opens its view directly, without a click on its tile.
    AppDriver app("GID=" + camera->sID());
    ASSERT_TRUE(Shows(app, "red"));
    RunFor(6500ms);  // a shorter look leaves no thumbnail

    Command(app, "abbBack");
    ASSERT_TRUE(WaitFor([&] { return server.Count("TEARDOWN") == 1; }));
    const QImage thumbnail(Await(Snapshot::GetLastSnapshotFileAsync(camera->sID())));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(ColorName(thumbnail.pixelColor(thumbnail.rect().center())), "red");
    // Nothing was open before the view in this run, yet Back must still lead to the main page.
    EXPECT_EQ(app.GetShell().RootFrame()->CurrentId(), PageId::MainPage);
}

INSTANTIATE_TEST_SUITE_P(Codecs, LeavingACamera, testing::Values("h264", "h265"));

TEST_F(DisplayPageTest, AClickOnTheCamerasNameInTheBackPillGoesBack) {
    RtspServer server({{"color", "red"}});
    const auto camera = StreamCamera("Porch", NVTType::RTSP, server.Url());
    ListCameras({camera});
    AppDriver app("GID=" + camera->sID());
    ASSERT_TRUE(Shows(app, "red"));
    ASSERT_EQ(app.Text("tbCameraName"), "Porch");

    Command(app, "tbCameraName");
    EXPECT_TRUE(app.WaitForPage(PageId::MainPage));
}

// The parameter is the value of the open source decoder setting, so the test runs once with each
// decoder.
class WithEitherDecoder : public DisplayPageTest, public testing::WithParamInterface<bool> {};

TEST_P(WithEitherDecoder, ACameraThatIsOffShowsItsStatusAndComesBack) {
    SetTimeScale(0.3);
    SetSettingValue(Settings::USE_OPEN_SOURCE_DECODER_KEY, GetParam());
    RtspServer server;
    // The server is made first to have an address and then stopped, so the camera is stored at an
    // address where nothing answers.
    server.Stop();
    ListCameras({StreamCamera("Yard", NVTType::RTSP, server.Url())});
    AppDriver app;
    app.Click("tile0");
    // A new colour each round shows that the picture comes from the restarted server and is not
    // the last one before it stopped. The stop at the end of the red round is the outage that the
    // blue round begins with.
    for (const char* sColor : {"red", "blue"}) {
        EXPECT_FALSE(app.Text("gWait/tbWait").isEmpty());
        app.Screenshot("display-off");
        server.Restart({{"color", sColor}});
        ASSERT_TRUE(Shows(app, sColor));
        server.Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Decoders, WithEitherDecoder, testing::Bool());

TEST_F(DisplayPageTest, ACameraThatRefusesThePasswordLeavesItsNeighbourOnAnotherPortPlaying) {
    // Two cameras behind one address, saved with the same user name and password; the second has another password
    // and checks every Digest answer.
    RtspServer playing({{"color", "red"}}, {{"user", "admin"}, {"password", "secret"}});
    ScriptedRtsp refusing(nlohmann::json::object(), {{"digest", {{"user", "admin"}, {"password", "other"}}}});
    const DeviceDictionary::Records cameras{StreamCamera("Gate", NVTType::RTSP, playing.Url()),
                                            StreamCamera("Garage", NVTType::RTSP, refusing.Url())};
    for (const auto& camera : cameras) {
        camera->sUserName = "admin";
        camera->sPassword = "secret";
    }
    ListCameras(cameras);
    // What the view says first, and what the camera's record says on later visits, both end so.
    const QString sNotAgain = "It is not asked again until you edit the camera or refresh its view.";
    const auto visit = [&](Driver& app, const QString& sTile) {
        app.Click(sTile);
        EXPECT_TRUE(app.WaitForPage(PageId::Display));
    };
    const auto back = [&](Driver& app) {
        Command(app, "abbBack");
        EXPECT_TRUE(app.WaitForPage(PageId::MainPage));
    };

    // Optional, so that the first app can be destroyed before a second one is made in the same
    // test.
    std::optional<AppDriver> app(std::in_place);
    // The one that plays has played before the other refuses, as it does on the main page.
    for (int i = 0; i < 3; ++i) {
        visit(*app, "tile0");
        EXPECT_TRUE(Shows(*app, "red")) << i;
        back(*app);
        visit(*app, "tile1");
        EXPECT_TRUE(app->WaitForText(sNotAgain)) << i;
        back(*app);
    }
    visit(*app, "tile0");
    EXPECT_TRUE(Shows(*app, "red"));
    RunFor(6500ms);  // long enough to leave its tile a picture
    back(*app);
    EXPECT_TRUE(WaitFor([&] {
        const QImage thumbnail(Await(Snapshot::GetLastSnapshotFileAsync(cameras[0]->sID())));
        return !thumbnail.isNull() && ColorName(thumbnail.pixelColor(thumbnail.rect().center())) == "red";
    }));
    // Three visits, one refused log-in: the second and third visits show the message without
    // asking the camera.
    EXPECT_EQ(refusing.RefusedLogIns(), 1);
    const QString sThumbnail = Await(Snapshot::GetLastSnapshotFileAsync(cameras[0]->sID()));
    // The time of the picture left by the first run. A file with a later time after the restart
    // must have been written by the second run, though both pictures are red.
    const QDateTime left = QFileInfo(sThumbnail).lastModified();
    EXPECT_TRUE(app->QuitAndWait());
    app.reset();

    // After a restart, which knows no nonce, the one that played plays in its view and leaves its tile a new picture;
    // the one that refused is not asked again.
    LifeCycle::BeginAnew();
    RecordingMark::BeginAnew();
    HttpAuthentication::ForgetAll();
    app.emplace();
    visit(*app, "tile1");
    EXPECT_TRUE(app->WaitForText(sNotAgain));
    back(*app);
    visit(*app, "tile0");
    EXPECT_TRUE(Shows(*app, "red"));
    RunFor(6500ms);
    back(*app);
    EXPECT_TRUE(WaitFor([&] {
        const QImage thumbnail(sThumbnail);
        return QFileInfo(sThumbnail).lastModified() > left && !thumbnail.isNull() &&
               ColorName(thumbnail.pixelColor(thumbnail.rect().center())) == "red";
    }));
    EXPECT_EQ(refusing.RefusedLogIns(), 1);
    // Three visits in the loop, one before the restart and one after it: a refusal next door
    // neither stopped a stream nor made one start twice.
    EXPECT_EQ(playing.Count("PLAY"), 5);
    EXPECT_TRUE(app->QuitAndWait());
}

TEST_F(DisplayPageTest, TheDecoderSwitchRestartsTheStreamAndTheLogCanBeSent) {
    FakeDesktop desktop;
    RtspServer server(nlohmann::json{{"color", "red"}});
    ListCameras({StreamCamera("Yard", NVTType::RTSP, server.Url())});
    AppDriver app;
    app.Click("tile0");
    ASSERT_TRUE(Shows(app, "red"));

    Command(app, "abtbOpenSourceDecoder");
    // The first PLAY came from opening the view; the second shows that the switch restarted the
    // stream.
    EXPECT_TRUE(WaitFor([&] { return server.Count("PLAY") == 2; }));
    EXPECT_TRUE(Shows(app, "red"));
    EXPECT_TRUE(GetOrSetDefaultSettingValue(Settings::USE_OPEN_SOURCE_DECODER_KEY));
    Command(app, "abtbDisablePTZGesture");
    EXPECT_TRUE(GetOrSetDefaultSettingValue(Settings::DISABLE_PTZ_GESTURE_KEY));

    Command(app, "abbEmailLog");
    app.Find("ucTextForEmail");
    ASSERT_TRUE(WaitFor([&] { return desktop.sClipboardText.startsWith("Device type: RTSP \r\nDebugging Log."); }));
    // Section 1 onwards is what follows the decoder log's heading, so DESCRIBE must stand in that
    // log and not merely somewhere in the text.
    EXPECT_TRUE(desktop.sClipboardText.section("------Decoder log------", 1).contains("DESCRIBE"));
}

TEST_F(DisplayPageTest, FullScreenIsRememberedAndNeverReachesAnotherPage) {
    const auto remembered = [] { return GetOrSetDefaultSettingValue(Settings::sInitialFullScreenSingleViewKey); };
    SetSettingValue(Settings::sInitialFullScreenSingleViewKey, true);
    MjpegServer server;
    const auto camera = StreamCamera("Garden", NVTType::MJPEG, server.Url());
    ListCameras({camera});
    AppDriver app;
    auto& window = app.GetShell().Window();

    // The view is left as soon as it is opened, while its full screen may still be on its way. The
    // two seconds give a late change time to show itself on the main page.
    app.Open(PageId::Display, camera);
    app.Open(PageId::MainPage);
    RunFor(2s);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_TRUE(remembered());

    app.Click("tile0");
    ASSERT_TRUE(WaitFor([&] { return window.IsFullScreen(); }));
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("spPrimaryCommands"); }));
    Command(app, "abbBack");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    EXPECT_FALSE(window.IsFullScreen());
    // Back ends full screen for the window but leaves the remembered choice alone.
    EXPECT_TRUE(remembered());

    app.Click("tile0");
    ASSERT_TRUE(WaitFor([&] { return window.IsFullScreen(); }));
    // Escape is the user's own way out of full screen, so this time the choice is forgotten.
    app.Key(Qt::Key_Escape);
    Command(app, "abbBack");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    EXPECT_FALSE(remembered());
}

TEST_F(DisplayPageTest, OpeningACameraFiftyTimesLeavesNothingBehind) {
    // Many entries in the descriptor folder link to sockets or pipes, not to real files, and QDir
    // lists such links only with the System flag. The two dot entries are counted too, but equally
    // before and after.
    const auto count = [](const char* sFolder) {
        return QDir(sFolder).entryList(QDir::AllEntries | QDir::System).size();
    };
    SetTimeScale(0.1);
    RtspServer server(nlohmann::json{{"color", "red"}});
    const auto camera = StreamCamera("Yard", NVTType::RTSP, server.Url());
    ListCameras({camera});
    AppDriver app;
    app.Resize(640, 480);

    // A QPointer does not keep its object alive and turns null when the object is deleted, so the
    // list shows what still lives.
    QList<QPointer<QObject>> made;
    const auto visit = [&](int iTimes) {
        for (int i = 0; i < iTimes; ++i) {
            app.Open(PageId::Display, camera);
            auto* view = app.CurrentPage<DisplayPage>()->ucdv();
            made << app.CurrentPage<Page>().get() << view << view->State();
            // Waits for a decoded picture, so that each visit has the stream and decoder running
            // before it is left.
            ASSERT_TRUE(WaitFor([&] { return view->State()->img->LastPicture() != nullptr; }));
            app.GetShell().RootFrame()->TryGoBack();
            ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
            made << app.CurrentPage<Page>().get();
        }
    };
    // Two visits first, so that what is made once and kept is already in the counts. The sessions
    // must be torn down before counting, or their sockets would raise the limit.
    visit(2);
    ASSERT_TRUE(WaitFor([&] { return server.Count("TEARDOWN") == server.Count("PLAY"); }));
    const auto iThreads = count("/proc/self/task");
    const auto iDescriptors = count("/proc/self/fd");

    visit(50);
    // The main page noted by the last visit is still the current one; going to another page lets
    // it be deleted like the rest.
    app.Open(PageId::About);
    EXPECT_TRUE(WaitFor([&] { return server.Count("TEARDOWN") == server.Count("PLAY"); }));
    EXPECT_TRUE(WaitFor([&] { return std::ranges::all_of(made, &QPointer<QObject>::isNull); }));
    EXPECT_TRUE(WaitFor([&] { return count("/proc/self/fd") <= iDescriptors; }));
    // The pool of workers may have grown, and keeps its idle threads for a while.
    EXPECT_TRUE(WaitFor([&] { return count("/proc/self/task") <= iThreads + QThread::idealThreadCount(); }));
}

}  // namespace
