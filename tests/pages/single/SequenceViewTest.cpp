/*
 * Drives the sequence page through the real window: its round of the cameras, its interval setting
 * and the bars that hide over the picture. The tests that need cameras write the settings and the
 * camera list before they start the app, then follow the view through the signals of its state.
 * The others run with no camera listed and take the message about that first.
 */
#include <gtest/gtest.h>

#include "Watching.h"
#include "cameraview/UserControlDeviceView.h"
#include "support/MjpegServer.h"
#include "support/RtspServer.h"
#include "support/ScriptedRtsp.h"
#include "support/SetUpCamera.h"

namespace {

TEST(SequenceView, GoesRoundTheActiveVideoCamerasUntilItIsLeft) {
    StayWindowed();
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    Utility::SetSettingValue(Settings::SEQUENCE_VIEW_INTERVAL, 2);
    MjpegServer red({{"colour", "red"}});
    MjpegServer blue({{"colour", "blue"}});
    SimulatedDevice doors(nlohmann::json{{"variant", "door-controller"}});
    // It plays from red's server, so a turn wrongly given to it would still look red; only the
    // names collected below tell the two apart.
    const auto inactive = StreamCamera("inactive", NVTType::MJPEG, red.Url());
    inactive->bActive = false;
    // The two entries to pass over stand between the two that play.
    ListCameras({StreamCamera("red", NVTType::MJPEG, red.Url()), inactive, SetUpCamera(doors, "doors"),
                 StreamCamera("blue", NVTType::MJPEG, blue.Url())});

    AppDriver app;
    app.Click("btSequenceView");
    QSet<QString> names;
    auto* view = app.Find("ucdv")->property("view").value<UserControlDeviceView*>();
    QObject::connect(view->State(), &ViewState::changed, &app.Window(),
                     [&names, view] { names << view->sDeviceName(); });
    // The second red shows that the round starts again after the last camera.
    for (const char* sColor : {"red", "blue", "red"}) ASSERT_TRUE(Shows(app, sColor));
    // The slot writes to a local that dies before the app does, so the connection ends here.
    view->State()->disconnect(&app.Window());
    EXPECT_EQ(names, (QSet<QString>{"red", "blue"}));

    Command(app, "abbBack");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    ASSERT_TRUE(WaitFor([&] { return red.OpenStreams() + blue.OpenStreams() == 0; }));
    // Zero must last and not just be reached once: a turn still pending would open a stream in
    // this time.
    RunFor(2500ms);
    EXPECT_EQ(red.OpenStreams() + blue.OpenStreams(), 0);
}

TEST(SequenceView, WithoutIntervalGivesEachCameraOneAttemptATurnAndAsksARefusingOneOnce) {
    StayWindowed();
    SetTimeScale(0.5);  // a camera has 4 s to show its first picture, also on a busy machine
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    Utility::SetSettingValue(Settings::SEQUENCE_VIEW_INTERVAL, 0);
    // Its stream plays 1 s before its first picture, as a live stream joined between key frames does.
    RtspServer late({{"codec", "h265"}, {"open_gop", true}, {"joined_late", true}, {"gop", 25}});
    ScriptedRtsp refusing(ScriptedRtsp::Refusing());
    auto locked = StreamCamera("locked", NVTType::RTSP, refusing.Url());
    locked->sUserName = "admin";
    locked->sPassword = "wrong";
    ListCameras({StreamCamera("late", NVTType::RTSP, late.Url()), locked});

    AppDriver app;
    app.Click("btSequenceView");
    auto* view = app.Find("ucdv")->property("view").value<UserControlDeviceView*>();
    int iLateTurns = 0;
    std::vector<std::shared_ptr<VideoCanvas>> latePictures;
    QObject::connect(view->State(), &ViewState::cameraChanged, &app.Window(), [&] {
        if (view->sDeviceName() != "late") return;
        ++iLateTurns;
        // The shared pointer keeps the canvas of each turn, so that its count can be read after
        // the view has moved on.
        latePictures.push_back(view->State()->img);
    });
    ASSERT_TRUE(WaitFor([&] { return iLateTurns >= 4; }));
    // More rounds follow, in which the refusing camera could be asked again.
    RunFor(Scaled(70s));
    Command(app, "abbBack");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));

    view->State()->disconnect(&app.Window());
    // Leaving the page may cut the last turn short, so it is left out: of 5 turns, the first 4
    // must have shown a picture.
    EXPECT_TRUE(std::ranges::all_of(latePictures | std::views::take(iLateTurns - 1), [](const auto& canvas) {
        return canvas->ShownCount() > 0;
    })) << "each turn shows the camera";
    EXPECT_LE(late.Count("DESCRIBE"), iLateTurns + 1) << "the first turn can come before the watch";
    EXPECT_EQ(refusing.LogIns("DESCRIBE"), 1) << "a refused password is sent once";
}

TEST(SequenceView, SaysThatThereIsNoCameraAndTakesOnlyANumberAsInterval) {
    StayWindowed();
    AppDriver app;
    app.Click("btSequenceView");
    EXPECT_EQ(app.TakeMessage(), "No active video device.");
    app.Screenshot("sequence-empty");

    // One app runs through all cases, so each starts from what the one before stored. The digits
    // of the first text make 25, an empty box and a number too large for an int leave 25, and 0 is
    // a valid interval.
    for (const auto& [sTyped, iStored] : {std::pair("-2 x5", 25), {"", 25}, {"99999999999", 25}, {"0", 0}}) {
        Command(app, "abbSettings");
        app.Type("tbInterval", sTyped);
        app.Screenshot("sequence-settings");
        app.Click("buttonSettingsAccept");
        EXPECT_EQ(Utility::GetOrSetDefaultSettingValue(Settings::SEQUENCE_VIEW_INTERVAL), iStored) << sTyped;
    }
}

TEST(SequenceView, EscapeInTheSettingsLeavesWhatIsBeingTypedWhereItIs) {
    StayWindowed();
    AppDriver app;
    app.Click("btSequenceView");
    EXPECT_EQ(app.TakeMessage(), "No active video device.");
    Command(app, "abbSettings");
    const int iStored = Utility::GetOrSetDefaultSettingValue(Settings::SEQUENCE_VIEW_INTERVAL);
    // One more than the stored value, so that storing it by mistake would show below.
    app.Type("tbInterval", QString::number(iStored + 1));
    app.Key(Qt::Key_Escape);
    const QQuickItem* const focused = app.Window().activeFocusItem();
    // The focus may sit on an item inside the box, hence the question about an ancestor.
    EXPECT_TRUE(focused && app.Find("tbInterval")->isAncestorOf(focused)) << "the box lost the keyboard";
    EXPECT_EQ(Utility::GetOrSetDefaultSettingValue(Settings::SEQUENCE_VIEW_INTERVAL), iStored) << "stored unasked";
}

TEST(SequenceView, CommandsHideWhenThePointerRestsExceptOnTheirBar) {
    StayWindowed();
    AppDriver app;
    app.Click("btSequenceView");
    EXPECT_EQ(app.TakeMessage(), "No active video device.");

    app.MoveTo({200, 200});
    // A second, different point makes sure that the pointer has moved.
    app.MoveTo({210, 210});
    ASSERT_TRUE(app.IsShown("spPrimaryCommands"));
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("spPrimaryCommands"); }, 4s));

    // Any movement brings the bars back; resting on one keeps them.
    app.MoveTo({200, 200});
    ASSERT_TRUE(app.IsShown("spPrimaryCommands"));
    const QPoint onBar = app.Reach(app.Find("spPrimaryCommands/abbEmailLog"));
    app.MoveTo(onBar);
    app.MoveTo(onBar + QPoint(1, 0));
    // Longer than the 4 s within which the bars had to hide above.
    RunFor(4500ms);
    EXPECT_TRUE(app.IsShown("spPrimaryCommands"));
    EXPECT_TRUE(app.IsShown("abbBack"));

    app.MoveTo({200, 200});
    // Leaving the bar starts the wait anew: the bars are still there after 1.5 s and gone at most
    // 3 s later.
    RunFor(1500ms);
    EXPECT_TRUE(app.IsShown("spPrimaryCommands"));
    EXPECT_TRUE(WaitFor([&] { return !app.IsShown("spPrimaryCommands") && !app.IsShown("abbBack"); }, 3s));

    // A key shows them too, or the keyboard could never reach them.
    app.Key(Qt::Key_Shift);
    EXPECT_TRUE(app.IsShown("spPrimaryCommands"));
}

}  // namespace
