#include <array>
#include <csignal>

#include <gtest/gtest.h>
#include <QProcess>

#include "core/Settings.h"
#include "driver/AppProcess.h"
#include "driver/CameraRecords.h"
#include "driver/Recordings.h"
#include "pages/common/layouts/LayoutFiles.h"
#include "platform/session/LaunchChannel.h"
#include "support/MediaJudge.h"
#include "support/Peer.h"
#include "support/RtspServer.h"
#include "support/SetUpCamera.h"

#include <xcb/xcb.h>

namespace {

using Utility::SetSettingValue;

/// An X server of the test's own. It listens only on an abstract socket, which belongs to the test's network, and
/// keeps no lock file, so that neither another test nor anything else on the machine can meet it.
class OwnDisplay {
public:
    OwnDisplay() {
        _server.start("Xvfb", {"-displayfd", "1", "-nolock", "-nolisten", "tcp", "-nolisten", "unix", "-screen", "0",
                               "1280x800x24"});
        // It writes its number once it accepts clients.
        const bool bReady = WaitFor([&] { return _server.canReadLine() || _server.state() == QProcess::NotRunning; });
        _sName = ":" + QString(_server.readLine()).trimmed();
        if (!bReady || _sName == ":") throw std::runtime_error("Xvfb did not start.");
    }
    ~OwnDisplay() { End(); }

    /// What the app is given to open its window on.
    QHash<QString, QString> Environment() const { return {{"DISPLAY", _sName}, {"QT_QPA_PLATFORM", "xcb"}}; }

    /// As when the session ends or the server crashes.
    void End() {
        _server.kill();
        _server.waitForFinished();
    }
    /// As when the session ends in order: the server closes its connections first.
    void Terminate() {
        _server.terminate();
        _server.waitForFinished();
    }

    /// Presses the mouse's back button in each window that shows, as the server would deliver it.
    void PressBack() const {
        xcb_connection_t* const connection = xcb_connect(qPrintable(_sName), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const auto tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        for (const xcb_window_t window :
             std::span(xcb_query_tree_children(tree), xcb_query_tree_children_length(tree))) {
            const auto attributes =
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                for (const auto [iType, iMask] : {std::pair(XCB_BUTTON_PRESS, XCB_EVENT_MASK_BUTTON_PRESS),
                                                  std::pair(XCB_BUTTON_RELEASE, XCB_EVENT_MASK_BUTTON_RELEASE)}) {
                    xcb_button_press_event_t event{};
                    event.response_type = iType;
                    event.detail = 8;  // the back button
                    event.root = root;
                    event.event = window;
                    event.event_x = event.event_y = event.root_x = event.root_y = 100;
                    event.same_screen = 1;
                    xcb_send_event(connection, false, window, iMask, reinterpret_cast<const char*>(&event));
                }
            }
            std::free(attributes);
        }
        std::free(tree);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }

private:
    QProcess _server;
    QString _sName;
};

class DisplayEnd : public testing::Test {
protected:
    void SetUp() override {
        SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
        SetSettingValue(Settings::sInitialFullScreenKey, false);
    }

    /// Ends the display once the app has shown `iPictures` first pictures, and gives its exit status.
    int EndDisplayUnder(AppProcess& app, int iPictures) {
        EXPECT_TRUE(app.WaitForLog("Video rendering started.", iPictures));
        _display.End();
        return StatusOnceTheDisplayHasGone(app);
    }

    int StatusOnceTheDisplayHasGone(AppProcess& app) {
        const int iStatus = app.Wait();
        const QString sLog = app.Log();
        EXPECT_TRUE(sLog.contains("The display has gone.")) << "the display's end was not what ended the app";
        EXPECT_FALSE(sLog.contains("called on an invalid")) << "an object was read after exit destroyed it";
        EXPECT_FALSE(sLog.contains("terminate called"));
        EXPECT_FALSE(sLog.contains("would exceed buffer size")) << "an Xlib call went on without its request";
        EXPECT_TRUE(Utility::GetOrSetDefaultSettingValue(Settings::NORMAL_EXIT_KEY));
        return iStatus;
    }

    /// The one recording under way was finished, and plays to its end.
    static void ExpectTheRecordingFinished() {
        EXPECT_EQ(Recordings("*_backup.mp4"), QStringList()) << "the recording was left unfinished";
        const QStringList files = Recordings();
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(Plays(files[0]));
    }

    RtspServer _stream{nlohmann::json::array({{{"path", "/main"}}, {{"path", "/sub"}, {"width", 640}}})};
    SimulatedDevice _device{
        nlohmann::json{{"stream_uri", "rtsp://{host}:" + std::to_string(_stream.Port()) + "/{profile}"}}};
    OwnDisplay _display;
};

TEST_F(DisplayEnd, UnderAViewEndsAsATerminationDoesAndFinishesTheRecording) {
    const auto camera = SetUpCamera(_device, "Gate");
    ListCameras({camera});
    SetSettingValue(Settings::sRecordingKey, true);  // the view resumes the recording
    AppProcess app({"GID=" + camera->sID()}, _display.Environment());
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted));

    EXPECT_EQ(EndDisplayUnder(app, 1), 0);
    ExpectTheRecordingFinished();
    EXPECT_TRUE(IsMarkedAsRecording()) << "the next start resumes, as after a termination";
}

TEST_F(DisplayEnd, AtAPageChangeEndsAsATerminationDoesAndFinishesTheRecording) {
    const auto camera = SetUpCamera(_device, "Gate");
    ListCameras({camera});
    SetSettingValue(Settings::sRecordingKey, true);
    AppProcess app({"GID=" + camera->sID()}, _display.Environment());
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted));
    ASSERT_TRUE(app.WaitForLog("Video rendering started."));

    // The main page comes back and sets the window's title as the display goes.
    _display.PressBack();
    _display.Terminate();
    EXPECT_EQ(StatusOnceTheDisplayHasGone(app), 0);
    ExpectTheRecordingFinished();
}

TEST_F(DisplayEnd, AsTheWindowIsMadeEndsAsATerminationDoes) {
    AppProcess app({}, _display.Environment());
    ASSERT_TRUE(app.WaitForLog("OnLaunched() started."));
    _display.End();
    EXPECT_EQ(StatusOnceTheDisplayHasGone(app), 0);
}

/// The display as the app sees it, through a relay that makes it go at a chosen request.
Peer DisplayGoingAt(const OwnDisplay& display, const nlohmann::json& cut) {
    return Peer("display_relay", {{"server", display.Environment()["DISPLAY"].toStdString()}, {"cut", cut}});
}

/// Where the display goes while Qt sets itself up, and Qt would read a reply that never came, find its platform
/// plugin without a connection or hear of the break from Xlib: nothing is under way yet.
class DisplayEndAsQtSetsItselfUp : public DisplayEnd, public testing::WithParamInterface<const char*> {};

TEST_P(DisplayEndAsQtSetsItselfUp, EndsWithoutAFailure) {
    Peer relay = DisplayGoingAt(_display, nlohmann::json::parse(GetParam()));
    AppProcess app({}, {{"DISPLAY", QString::fromStdString(relay.Info().at("display"))}, {"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_TRUE(app.Log().contains("The display has gone as Kestrove was starting.")) << "ended by something else";
    EXPECT_FALSE(relay.Call("cut").is_null());
}

constexpr std::array kWhereQtSetsItselfUp{"AsXlibOpensIt", "AsItLearnsItsAtoms", "AfterItsFirstRoundTrip"};

INSTANTIATE_TEST_SUITE_P(, DisplayEndAsQtSetsItselfUp,
                         testing::Values(R"({"sequence": 2})",                     // within XOpenDisplay
                                         R"({"request": 16, "occurrence": 5})",    // an atom's name
                                         R"({"request": 43, "answered": true})"),  // its first round trip
                         [](const auto& info) { return std::string(kWhereQtSetsItselfUp.at(info.index)); });

TEST_F(DisplayEnd, ThatCannotBeReachedAtTheStartIsAFailureThatNamesIt) {
    const QString sName = _display.Environment()["DISPLAY"];
    _display.End();
    AppProcess app({}, _display.Environment());
    EXPECT_EQ(app.Wait(), 1);
    EXPECT_EQ(app.Log().trimmed(), "Kestrove cannot open the display " + sName);
}

TEST(DisplayAtTheStart, NoneNamedIsAFailureThatSaysSo) {
    AppProcess app({}, {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(app.Wait(), 1);
    EXPECT_EQ(app.Log().trimmed(), "Kestrove cannot open a display: the DISPLAY variable is empty or not set");
}

TEST_F(DisplayEnd, BeforeTheAppWatchesItEndsAsATerminationDoes) {
    // A window of this profile that takes the launch and never answers holds the start for its patience, after the
    // connection to the display and before the app's first request of its own: the display goes meanwhile.
    Peer holder("launch_holder", {{"path", (LaunchChannel::ProfileFolder() + "/launch").toStdString()}});
    AppProcess app({}, _display.Environment());
    ASSERT_TRUE(WaitFor([&] { return holder.Call("accepted") == 1; }));
    _display.End();
    EXPECT_EQ(StatusOnceTheDisplayHasGone(app), 0);
}

QHash<QString, QString> DrawnThroughOpenGL(QHash<QString, QString> environment) {
    environment.insert({{"QT_QUICK_BACKEND", "rhi"},
                        {"QSG_RHI_BACKEND", "opengl"},
                        {"QSG_RENDER_LOOP", "threaded"},
                        {"QSG_INFO", "1"}});  // tells which render loop and which OpenGL it got
    return environment;
}

TEST_F(DisplayEnd, AsOpenGLIsFirstAskedEndsAsATerminationDoes) {
    // Qt asks OpenGL whether it may draw on a thread of its own as the window is made, and OpenGL's client library
    // takes a reply that never came for one that did.
    Peer relay = DisplayGoingAt(_display, {{"extension", "GLX"}, {"minor", 21}, {"answered", true}});  // GetFBConfigs
    auto environment = DrawnThroughOpenGL(_display.Environment());
    environment.insert({{"DISPLAY", QString::fromStdString(relay.Info().at("display"))}, {"QSG_RENDER_LOOP", "basic"}});
    AppProcess app({}, environment);

    EXPECT_EQ(StatusOnceTheDisplayHasGone(app), 0);
    EXPECT_FALSE(relay.Call("cut").is_null());
}

TEST_F(DisplayEnd, AsTheRenderThreadMakesItsFirstFrameEndsAsATerminationDoes) {
    // The window is shown, and the render thread makes its OpenGL context while the UI thread waits for its first
    // frame: the display goes as the context's drawable is made.
    Peer relay = DisplayGoingAt(_display, {{"extension", "GLX"}, {"minor", 27}, {"after_map", true}});
    auto environment = DrawnThroughOpenGL(_display.Environment());
    environment.insert("DISPLAY", QString::fromStdString(relay.Info().at("display")));
    AppProcess app({}, environment);

    EXPECT_EQ(StatusOnceTheDisplayHasGone(app), 0);
    if (!app.Log().contains("threaded render loop")) GTEST_SKIP() << "No render thread of its own on this display.";
    EXPECT_FALSE(relay.Call("cut").is_null()) << "the display went before the window was shown";
    EXPECT_FALSE(app.Log().contains("Too much data requested")) << "a reply that never came was read";
}

/// Where the display goes under a renderer that draws through OpenGL on a thread of its own, as where there is a
/// graphics card: it meets the break in a call of Xlib and may wait there for good, so the end must not wait for it,
/// nor stop where the UI thread was already waiting for its next frame.
class DisplayEndUnderARenderThread : public DisplayEnd, public testing::WithParamInterface<bool> {};

TEST_P(DisplayEndUnderARenderThread, EndsAsATerminationDoesAndFinishesTheRecording) {
    const bool bAtAPageChange = GetParam();
    const auto camera = SetUpCamera(_device, "Gate");
    ListCameras({camera});
    SetSettingValue(Settings::sRecordingKey, true);
    AppProcess app({"GID=" + camera->sID()}, DrawnThroughOpenGL(_display.Environment()));
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted));
    ASSERT_TRUE(app.WaitForLog("Video rendering started."));
    if (!app.Log().contains("threaded render loop") || !app.Log().contains("OpenGL VENDOR")) {
        GTEST_SKIP() << "No OpenGL on a render thread of its own on this display: the case cannot be tried here.";
    }

    if (bAtAPageChange) {
        _display.PressBack();
        _display.Terminate();
    } else {
        _display.End();
    }
    EXPECT_EQ(StatusOnceTheDisplayHasGone(app), 0);
    ExpectTheRecordingFinished();
}

INSTANTIATE_TEST_SUITE_P(, DisplayEndUnderARenderThread, testing::Bool(),
                         [](const auto& info) { return info.param ? "AtAPageChange" : "UnderAView"; });

/// A setting of the user's in the app's environment, and whether Qt's warning of the break is to be shown.
struct UsersSetting {
    const char* sName;
    const char* sValue;
    bool bBreakShown;
};

class DisplayEndWith : public DisplayEnd, public testing::WithParamInterface<UsersSetting> {};

TEST_P(DisplayEndWith, AUsersSettingUnderAViewEndsAsATerminationDoes) {
    const auto camera = SetUpCamera(_device, "Gate");
    ListCameras({camera});
    SetSettingValue(Settings::sRecordingKey, true);
    auto environment = _display.Environment();
    environment.insert(GetParam().sName, GetParam().sValue);
    AppProcess app({"GID=" + camera->sID()}, environment);
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted));

    EXPECT_EQ(EndDisplayUnder(app, 1), 0);
    EXPECT_EQ(app.Log().contains("The X11 connection broke"), GetParam().bBreakShown);
    EXPECT_EQ(Recordings("*_backup.mp4"), QStringList()) << "the recording was left unfinished";
}

INSTANTIATE_TEST_SUITE_P(, DisplayEndWith,
                         testing::Values(
                             // Qt's warnings turned off: the break's warning must still be heard.
                             UsersSetting{"QT_LOGGING_RULES", "kestrove.log.debug=true;*.warning=false", false},
                             // Qt's event loop without GLib, as set against troubles with GLib.
                             UsersSetting{"QT_NO_GLIB", "1", true}),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST_F(DisplayEnd, ALogOutThroughTheSessionManagerEndsAsATerminationDoesAndFinishesTheRecording) {
    const auto camera = SetUpCamera(_device, "Gate");
    ListCameras({camera});
    SetSettingValue(Settings::sRecordingKey, true);
    Peer session("session_manager");
    auto environment = _display.Environment();
    environment.insert("SESSION_MANAGER", QString::fromStdString(session.Info().at("address")));
    AppProcess app({"GID=" + camera->sID()}, environment);
    ASSERT_TRUE(app.WaitForLog(kRecordingStarted));
    ASSERT_TRUE(app.WaitForLog("Video rendering started."));
    ASSERT_TRUE(WaitFor([&] { return session.Call("clients") == 1; }));

    // Each client is told to die, and then the X server ends.
    session.Call("end_session");
    EXPECT_EQ(app.Wait(), 0);
    _display.End();
    EXPECT_FALSE(app.Log().contains("called on an invalid"));
    EXPECT_TRUE(Utility::GetOrSetDefaultSettingValue(Settings::NORMAL_EXIT_KEY));
    ExpectTheRecordingFinished();
    EXPECT_TRUE(IsMarkedAsRecording()) << "the next start resumes, as after a termination";
}

TEST_F(DisplayEnd, UnderAWallEndsAsATerminationDoes) {
    const auto camera = SetUpCamera(_device, "Gate");
    ListCameras({camera});
    const auto wall = std::make_shared<MultiViewConfiguration>();
    wall->sName = "Yard";
    wall->iRowCount = wall->iColumnCount = 2;
    for (int iCell = 0; iCell < 4; ++iCell) {
        const auto cell = StreamInfo{.ni = camera, .sProfileToken = iCell % 2 == 0 ? "main" : "sub"};
        wall->SetCell(iCell / 2, iCell % 2, std::make_shared<StreamInfo>(cell));
    }
    Await(LayoutFiles::SaveMVCAsync(wall));
    SetSettingValue(Settings::sStartWithMultiViewKey, true);
    AppProcess app({}, _display.Environment());

    EXPECT_EQ(EndDisplayUnder(app, 4), 0);
}

}  // namespace
