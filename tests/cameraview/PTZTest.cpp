#include <gmock/gmock.h>
#include <QDeadlineTimer>
#include <QQuickWindow>
#include <QTest>

#include "ViewDriver.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/streams/StreamingAddress.h"
#include "cameraview/ptz/DigitalTransform.h"
#include "cameraview/ptz/Lens.h"
#include "cameraview/viewing/ControlLayer.h"
#include "core/Strings.h"
#include "support/ExpectedReports.h"
#include "support/MjpegServer.h"
#include "support/RtspServer.h"
#include "support/SetUpCamera.h"
#include "support/WebServer.h"

namespace {

class OpticalPTZ : public testing::Test {
protected:
    void SetUp() override { Watch(device); }
    void TearDown() override { EXPECT_THAT(device.Complaints(), testing::IsEmpty()); }

    void Watch(SimulatedDevice& camera) {
        ui.Show(SetUpCamera(camera), "main");
        ASSERT_TRUE(ui.WaitForPicture("red"));
        ASSERT_TRUE(camera.WaitForRequest("ptz.GetPresets"));
    }
    void Hold(const QString& sButton) {
        ui.Hover();
        ui.Press(sButton);
    }
    nlohmann::json Options() const { return {{"stream_uri", stream.Url().toString().toStdString()}}; }

    const RtspServer stream{nlohmann::json{{"color", "red"}}};
    SimulatedDevice device{Options()};
    ViewDriver ui;
};

TEST_F(OpticalPTZ, AHeldMoveStopsHoweverThePressEnds) {
    const std::function<void()> endings[] = {
        [&] { ui.Release(); },
        [&] { ui.Find("btPanRight")->ungrabMouse(); },
        [&] { ui.Reopen(); },
    };
    for (const auto& end : endings) {
        device.ClearRequests();
        Hold("btPanRight");
        ASSERT_TRUE(device.WaitForRequest("ContinuousMove"));
        EXPECT_EQ(device.Requests("ContinuousMove")[0].Argument("Velocity/PanTilt/@x"), "0.2");
        EXPECT_TRUE(device.Requests("ptz.Stop").empty());
        end();
        EXPECT_TRUE(WaitFor([&] { return !device.Requests("ptz.Stop").empty(); }, 30s));  // long before its own limit
        ui.Release();
    }
}

TEST_F(OpticalPTZ, AnUnsteadyHandOnAButtonIsNoDragOfThePicture) {
    Hold("btPanRight");
    auto* button = ui.Find("btPanRight");
    const QPoint centre = ui.Reach(button);
    for (int x = 4; x <= 16; x += 4) ui.MoveTo(centre + QPoint(x, 0));
    EXPECT_TRUE(button->property("pressed").toBool());
    ui.Release();
    ASSERT_TRUE(device.WaitForRequest("ptz.Stop"));
    EXPECT_EQ(device.Requests("ContinuousMove").size(), 1u);
}

TEST_F(OpticalPTZ, ADragTurnsTheCameraButArrowsInATextBoxDoNot) {
    ui.ClickControl("btPresets");
    ui.Type("tbNewPresetName", "Gate");
    ui.Key(Qt::Key_Left);

    ui.Drag({400, 200}, {700, 200});
    ASSERT_TRUE(device.WaitForRequest("ptz.Stop"));
    ASSERT_EQ(device.Requests("ContinuousMove").size(), 1u);
    EXPECT_NEAR(device.Requests("ContinuousMove")[0].Argument("Velocity/PanTilt/@x").toDouble(), -0.5, 0.05);
    EXPECT_EQ(ui.Find("gridVideo")->scale(), 1);
}

TEST_F(OpticalPTZ, PresetsAreAddedRenamedVisitedAndDeleted) {
    ui.ClickControl("btPresets");
    ui.Type("tbNewPresetName", " Gate ");
    ui.Click("btAddPreset");
    EXPECT_EQ(ui.TakeMessage(), "Setting new preset  Gate  has been completed");
    EXPECT_EQ(device.Requests("SetPreset").at(0).Argument("PresetName"), "Gate");

    ui.ClickControl("btPresets");
    ui.Click("preset2/btModifyPreset");
    ui.Type("tbPresetNameModified", "Yard");
    ui.Click("abbPresetSaveOK");
    EXPECT_TRUE(ui.TakeMessage().startsWith("Request to modify a preset has been sent."));
    ASSERT_TRUE(WaitFor([&] { return ui.Text("preset2/btPresetSelected") == "Yard"; }));
    ui.Click("btShowFocus");
    ui.Resize(640, 480);
    ui.Screenshot("presets");

    device.Refuse({"GotoPreset"});
    ui.Click("preset2/btPresetSelected");
    EXPECT_EQ(ui.TakeMessage(), "Going to a preset failed.");
    EXPECT_EQ(device.Requests("GotoPreset").at(0).Argument("PresetToken"),
              device.Requests("SetPreset").at(1).Argument("PresetToken"));

    ui.ClickControl("btPresets");
    ui.Click("preset2/btDeletePreset");
    EXPECT_EQ(ui.Answer(true), "Are you sure you want to delete preset Yard?");
    EXPECT_EQ(ui.TakeMessage(), "Removing preset Yard has been completed");
    ui.ClickControl("btPresets");
    EXPECT_TRUE(WaitFor([&] { return ui.IsShown("preset1") && !ui.IsShown("preset2"); }));
}

TEST_F(OpticalPTZ, APresetIsAddedWithTheListClosedButNotUnderANameOfSpaces) {
    // The header comes once the device has answered for its presets, which it was only asked for so far.
    ASSERT_TRUE(WaitFor([&] {
        ui.Hover();
        return ui.IsShown("btPresets");
    }));
    EXPECT_FALSE(ui.IsShown("listBoxPresets"));
    ui.MoveTo(ui.Reach(ui.Find("tbNewPresetName")));
    RunFor(4s);  // a pointer that rests on the header keeps the controls, as on the other bars
    ASSERT_TRUE(ui.IsShown("tbNewPresetName"));
    ui.Type("tbNewPresetName", "   ");
    ui.Click("btAddPreset");
    EXPECT_EQ(ui.TakeMessage(), "Please enter a unique name.");
    EXPECT_TRUE(ui.IsShown("listBoxPresets"));

    ui.Click("btPresetsClose");
    ui.Hover();
    ui.Type("tbNewPresetName", "Gat");
    ui.Hover();  // off the card, which would keep the controls up by itself
    const QDeadlineTimer rest = ui.View().dtControlLayerDisplayTime();
    ui.Key(Qt::Key_E);
    // Typing keeps the controls longer than they stay after the pointer rests: they are still up a second after that
    // time is over, unless the machine was so slow that the typing's time is over too and nothing can be told.
    const QDeadlineTimer typed = ui.View().dtControlLayerDisplayTime();
    EXPECT_GE(std::chrono::nanoseconds(typed.deadlineNSecs() - rest.deadlineNSecs()), ControlLayer::tsControlDisplay);
    ASSERT_TRUE(WaitFor([&] { return rest.hasExpired(); }));
    RunFor(1s);
    EXPECT_TRUE(ui.IsShown("btAddPreset") || typed.hasExpired());
    ui.ClickControl("btAddPreset");
    EXPECT_EQ(ui.TakeMessage(), "Setting new preset Gate has been completed");
    ASSERT_EQ(device.Requests("SetPreset").size(), 1u);
    EXPECT_EQ(device.Requests("SetPreset").at(0).Argument("PresetName"), "Gate");
}

TEST_F(OpticalPTZ, ARefusedChangeOfPresetsIsTold) {
    device.Refuse({"SetPreset"});
    device.Refuse({"RemovePreset"});
    ui.ClickControl("btPresets");
    const QString sFirst = ui.Text("preset0/btPresetSelected");
    ui.Type("tbNewPresetName", "Gate");
    ui.Click("btAddPreset");
    EXPECT_EQ(ui.TakeMessage(), "Setting new preset Gate failed.");

    ui.ClickControl("btPresets");
    EXPECT_EQ(ui.Text("tbNewPresetName"), "Gate");
    ui.Click("preset0/btModifyPreset");
    ui.Click("abbPresetSaveOK");
    EXPECT_EQ(ui.TakeMessage(), "Modifying preset " + sFirst + " failed.");

    ui.Click("preset0/btDeletePreset");
    ui.Answer(true);
    EXPECT_TRUE(ui.TakeMessage().startsWith("Removing preset " + sFirst + " has failed."));
}

TEST_F(OpticalPTZ, FocusAndHeadAreThoseOfTheCameraNowShown) {
    ui.ClickControl("btShowFocus");
    ASSERT_TRUE(device.WaitForRequest("GetMoveOptions"));
    SimulatedDevice next([&] {
        auto options = Options();
        options["clock_offset"] = 3600;
        return options;
    }());
    Watch(next);
    device.ClearRequests();

    ui.ClickControl("btShowFocus");
    next.Delay({"imaging.Move"}, 300ms);
    ASSERT_TRUE(WaitFor([&] {
        next.ClearRequests();
        ui.ClickControl("btFocusFar");  // does nothing but stop until the move options have come
        return next.WaitForRequest("imaging.Stop") && !next.Requests("imaging.Move").empty();
    }));
    const auto move = next.Requests("imaging.Move").at(0);
    EXPECT_GT(move.Argument("Focus/Continuous/Speed").toDouble(), 0);
    EXPECT_GE(next.Requests("imaging.Stop").at(0).arrival - move.arrival, 300ms);

    ui.ClickControl("btResetFocus");
    ui.ClickControl("btTiltUp");
    EXPECT_TRUE(next.WaitForRequest("SetImagingSettings") && next.WaitForRequest("ptz.Stop"));
    EXPECT_THAT(next.Complaints(), testing::IsEmpty());
    EXPECT_THAT(device.Operations(), testing::IsEmpty());
}

TEST(UserLevelAccount, PressesTheArrowsAndStillWatchesAfterAReopeningAndARestart) {
    const RtspServer stream{nlohmann::json{{"color", "red"}}};
    SimulatedDevice device{{{"stream_uri", stream.Url().toString().toStdString()}, {"rights", "user"}}};
    const auto camera = SetUpCamera(device);
    ViewDriver ui;
    ui.Show(camera, "main");
    ASSERT_TRUE(ui.WaitForPicture("red"));
    for (int i = 0; i < 10; ++i) {
        ui.Hover();
        ui.Press("btPanRight");
        if (i == 0) ASSERT_TRUE(device.WaitForRequest("ContinuousMove"));
        RunFor(100ms);
        ui.Release();
        if (i == 0) ASSERT_TRUE(device.WaitForRequest("ptz.Stop"));
        RunFor(300ms);
    }
    // The device is asked once what each refusal means, and answers: the account may not move the head. So neither
    // is asked again, and nothing counts.
    for (const char* sOperation : {"ContinuousMove", "ptz.Stop"}) {
        const SimulatedDevice::Tally asked = device.Count(sOperation);
        EXPECT_EQ(asked.iRequests, 1) << sOperation;
        EXPECT_EQ(asked.iUnauthorized, 1) << sOperation;
    }
    EXPECT_EQ(device.Count("GetDeviceInformation").iRequests, 2);
    EXPECT_EQ(device.Count().iRefused, 0);

    for (const bool bRestart : {false, true}) {
        SCOPED_TRACE(bRestart ? "restarted" : "opened again");
        if (bRestart) CountRefusalsAsANewProcess();
        device.ClearRequests();
        ui.Reopen();
        ui.Show(camera, "main");
        ASSERT_TRUE(ui.WaitForPicture("red"));
        EXPECT_TRUE(device.WaitForRequest("ptz.GetPresets"));
    }
    EXPECT_EQ(StoredRefusals(), "{}");
    EXPECT_THAT(device.Complaints(), testing::IsEmpty());
}

/// A password that the camera's owner changes on the device, while the app keeps the old one.
class ChangedPassword : public testing::Test {
protected:
    void Press(int iTimes) {
        for (int i = 0; i < iTimes; ++i) {
            ui.Hover();
            ui.Press("btPanRight");
            RunFor(100ms);
            ui.Release();
            RunFor(300ms);
        }
    }
    /// The wrong-password requests that reached the device.
    int Refused() { return device.Count().iRefused; }

    const RtspServer stream{nlohmann::json{{"color", "red"}}};
    SimulatedDevice device{{{"stream_uri", stream.Url().toString().toStdString()}}};
    const std::shared_ptr<NVTInfo> camera = SetUpCamera(device);  // the device has taken the credentials
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    ViewDriver ui;
};

TEST_F(ChangedPassword, BetweenTwoRunsCostsFourAndThenTheViewSaysRefused) {
    // The run before kept the stream's address, as a first view does.
    ASSERT_FALSE(Await(IPCameraUtility::GetStreamingURL(camera, "main", "test")).isEmpty());
    device.SetPassword("changed on the camera");
    CountRefusalsAsANewProcess();  // which still has the acceptance of the run before
    ui.Show(camera, "main");
    ASSERT_TRUE(ui.WaitForPicture("red"));  // the stream asks for no password
    Press(10);
    EXPECT_EQ(Refused(), LogInRefusals::kMax) << device.Operations().join(' ').toStdString();
    for (int iVisit = 0; iVisit < 2; ++iVisit) {
        ui.Reopen();
        ui.Show(camera, "main");
        ASSERT_TRUE(ui.WaitForText(sRefused));
    }
    CountRefusalsAsANewProcess();
    ui.Reopen();
    ui.Show(camera, "main");
    ASSERT_TRUE(ui.WaitForText(sRefused));
    RunFor(1s);
    EXPECT_EQ(Refused(), LogInRefusals::kMax) << device.Operations().join(' ').toStdString();
}

TEST_F(ChangedPassword, WithinARunBeforeAPressWasAnsweredCostsFour) {
    ui.Show(camera, "main");
    ASSERT_TRUE(ui.WaitForPicture("red"));
    ASSERT_TRUE(device.WaitForRequest("ptz.GetPresets"));
    device.SetPassword("changed on the camera");
    Press(10);
    RunFor(1s);
    EXPECT_EQ(Refused(), LogInRefusals::kMax) << device.Operations().join(' ').toStdString();
    EXPECT_FALSE(CredentialRefusals::Of(*camera).isNull());
}

TEST(Lens, SpeaksItsMakersCommands) {
    const QString kHeld = "/stw-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Focus=";
    const struct {
        QString sMake, sModel;
        bool bFar, bSecure;
        QStringList targets;
    } cases[] = {
        {"Samsung", "X1", false, false, {kHeld + "Near", kHeld + "Stop"}},
        {"Hanwha", "X08", true, false, QStringList(5, "/stw-cgi/image.cgi?msubmenu=focus&action=control&Focus=10")},
        {"VisionHitech", "X1", false, true, QStringList(5, "/ptz?cmd=focusnear&speed=2") << "/ptz?cmd=stop"},
    };
    const ExpectedReports reports;  // neither peer understands what is meant for the other
    SimulatedDevice device;
    for (const auto& [sMake, sModel, bFar, bSecure, targets] : cases) {
        WebServer web(nlohmann::json{{"tls", bSecure}});
        if (bSecure) web.TrustCertificate();
        const auto ni = SetUpCamera(device);
        ni->onvifDevice->sMake = sMake;
        ni->onvifDevice->sModel = sModel;
        const auto lens = std::make_shared<Lens>(ni, "main", ONVIFDeviceTime(ni->sAddress));
        ASSERT_TRUE(Await(lens->InitializeAsync()));

        ni->onvifDevice->sAddress = web.Url().authority();
        Detach(lens->MoveAsync(bFar));
        Await(lens->StopMove());

        QStringList asked;
        for (const auto& request : web.Requests()) {
            if (request.sMethod == "GET") asked << request.sTarget;
        }
        EXPECT_EQ(asked, targets);
    }
}

TEST(DigitalPTZ, AMoveAcrossTheCentreStopsAtTheOppositeEdge) {
    const QSizeF size(400, 300);
    DigitalTransform transform{.dScale = 1.25, .translation = {50, 0}};
    transform.Step(-0.3, 0, 1, size);
    EXPECT_EQ(transform.translation.x(), -50);
    transform.Drag({200, 0}, size);
    EXPECT_LE(transform.translation.x(), 50);

    // Zooming out can leave the picture beyond its edge, and the way back must be open.
    transform = {.dScale = 1, .translation = {100, 0}};
    transform.Drag({-10, 0}, size);
    EXPECT_EQ(transform.translation.x(), 90);
}

TEST(DigitalPTZ, ZoomingOutTakesTheShiftAlongWithThePicturesEdges) {
    const QSizeF size(400, 300);
    DigitalTransform transform{.dScale = 2, .translation = {200, -150}};
    transform.Zoom(0.8, size);
    EXPECT_EQ(transform, (DigitalTransform{.dScale = 1.6, .translation = {120, -90}}));
    transform.Pinch(0.5, size);
    EXPECT_EQ(transform, (DigitalTransform{.dScale = 0.8, .translation = {40, -30}}));
    transform = {.dScale = 2, .translation = {200, 0}};
    transform.Step(0, 0, 0.998, size);
    EXPECT_DOUBLE_EQ(transform.translation.x(), 0.998 * 200 - 200 * 0.002);
    transform.Zoom(0.1, size);
    EXPECT_EQ(transform, DigitalTransform());
}

TEST(DigitalPTZ, StopsAtThePicturesEdgesAndSmallestScales) {
    const MjpegServer camera;
    ViewDriver ui;
    ui.Resize(800, 600);
    ui.Show(CameraAt(camera.Url()));
    ASSERT_TRUE(ui.WaitForPicture());
    auto* video = ui.Find("gridVideo");
    const auto picture = [&] { return video->mapRectToScene(video->boundingRect()); };

    ui.Wheel({400, 300}, -3);
    EXPECT_EQ(video->scale(), 1);
    ui.Wheel({400, 300}, 1);
    EXPECT_DOUBLE_EQ(video->scale(), 1.12);

    ui.Click("cell0");
    ui.Key(Qt::Key_Left);
    EXPECT_NEAR(picture().left(), 0, 0.01);
    ui.Drag({400, 150}, {400, 400});
    EXPECT_THAT(picture().top(), testing::AllOf(testing::Le(0), testing::Gt(-36)));

    ui.Hover();
    ui.Press("btPanRight");
    EXPECT_TRUE(WaitFor([&] { return qFuzzyCompare(picture().right(), 800); }));
    RunFor(50ms);
    ui.Release();
    EXPECT_NEAR(picture().right(), 800, 0.01);
    ui.ClickControl("ZoomReset");
    EXPECT_EQ(picture(), QRectF(0, 0, 800, 600));
    ui.Wheel({400, 300}, 2);
    ui.Click("cell0");
    ui.Key(Qt::Key_Left);
    ui.Wheel({400, 300}, -3);
    EXPECT_EQ(picture(), QRectF(0, 0, 800, 600));  // zoomed out, it is the whole picture again and no band beside it

    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    ui.Wheel({400, 300}, 5);
    const double dLeft = picture().left();
    QTest::touchEvent(&ui.Window(), screen.get()).press(0, {300, 200});
    for (int x = 320; x <= 700; x += 20) {
        QTest::touchEvent(&ui.Window(), screen.get()).move(0, {x, 200});
        ui.Grab();
    }
    QTest::touchEvent(&ui.Window(), screen.get()).release(0, {700, 200});
    EXPECT_THAT(picture().left(), testing::AllOf(testing::Gt(dLeft), testing::Le(0)));

    QTest::touchEvent(&ui.Window(), screen.get()).press(0, {100, 200}).press(1, {700, 200});
    for (int x = 120; x <= 360; x += 20) {
        QTest::touchEvent(&ui.Window(), screen.get()).move(0, {x, 200}).move(1, {800 - x, 200});
        ui.Grab();  // touch moves are delivered with the next frame
    }
    QTest::touchEvent(&ui.Window(), screen.get()).release(0, {360, 200}).release(1, {440, 200});
    EXPECT_EQ(video->scale(), 0.6);
}

}  // namespace
