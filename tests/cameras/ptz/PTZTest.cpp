/*
 * Drives pan, tilt, zoom, presets and the PTZ set-up of a profile against a simulated device. The
 * PTZVectors tests check the arithmetic alone, from a requested amount to the number sent. The
 * fixture tests then read the device's requests and state. Their main rule is that a continuous
 * move ends in a Stop, whether it is released, forgotten, refused, lost or answered late. Held
 * moves share the flag `held` with the test, which clears it to release them.
 */
#include "cameras/ptz/PTZMoves.h"
#include "cameras/ptz/PTZSetup.h"
#include "cameras/ptz/PTZVectors.h"
#include "cameras/ptz/Presets.h"
#include "core/Log.h"
#include "support/SetUpCamera.h"

using namespace IPSecurity;
using testing::IsEmpty;

namespace {

QDateTime Now() {
    return QDateTime::currentDateTimeUtc();
}

// Uses one range for pan, tilt and zoom. A minimum above the maximum stands for a camera with
// reversed direction.
PTZVectors::Options OptionsWithRange(float fMin, float fMax) {
    const onvif::FloatRange range{.Min = fMin, .Max = fMax};
    onvif::PTZConfigurationOptions options;
    options.Spaces.emplace().ContinuousPanTiltVelocitySpace.push_back({.URI = {}, .XRange = range, .YRange = range});
    options.Spaces->ContinuousZoomVelocitySpace.push_back({.URI = {}, .XRange = range});
    return options;
}

/// "pan tilt zoom", with a dash for an absent part.
template <typename Vector>
QString Text(const Vector& vector) {
    // Numbers are printed with six significant digits, so float rounding such as 0.200000003 shows
    // as 0.2.
    const auto sPanTilt = vector.PanTilt ? QString("%1 %2").arg(vector.PanTilt->x).arg(vector.PanTilt->y) : "-";
    return sPanTilt + ' ' + (vector.Zoom ? QString::number(vector.Zoom->x) : "-");
}

TEST(PTZVectors, FollowTheCamerasRanges) {
    using namespace PTZVectors;
    const auto unit = OptionsWithRange(-1, 1);
    const auto positive = OptionsWithRange(0, 1);
    // Held moves are placed around the middle of the range by half its width: from 0 to 1, a pan
    // of 0.2 gives 0.5 + 0.2 * 0.5 = 0.6, and a tilt of -7 is clamped to 0. Values are rounded to
    // three decimals. A part without movement is absent and not zero: zoom 1 leaves out Zoom, and
    // pan and tilt both at 0 leave out PanTilt.
    const std::pair<QString, QString> cases[]{
        {Text(PanTiltStepVelocity(0.2, -0.1, unit)), "0.4 -0.2 -"},
        {Text(PanTiltStepVelocity(0.8, -0.9, unit)), "1 -1 -"},
        {Text(PanTiltStepVelocity(0.2, -3, {})), "0.2 -1 -"},
        {Text(PanTiltStepVelocity(0.8, 0.1, OptionsWithRange(1, -1))), "-1 -0.2 -"},
        {Text(ZoomStepVelocity(1.2, {})), "- 0.1"},
        {Text(ZoomStepVelocity(5, unit)), "- 1"},
        {Text(ZoomStepVelocity(0.8, positive)), "- 0.4"},
        {Text(ZoomStepTranslation(-1)), "- -0.5"},
        {Text(HeldVelocity(0.2, 0, 1, unit)), "0.2 0 -"},
        {Text(HeldVelocity(0.2, -7, 1.2, positive)), "0.6 0 0.6"},
        {Text(HeldVelocity(0.12345, 0.0625, 1, {})), "0.123 0.062 -"},
        {Text(HeldVelocity(0, 0, 0.8, {})), "- -0.1"},
        {Text(HeldTranslation(0.2, 0, 1.2, "space")), "2.4 0 0.6"},
        {Text(HeldTranslation(0, 0, 3, "space")), "- 3"},
    };
    for (const auto& [sActual, sExpected] : cases) EXPECT_EQ(sActual, sExpected);
}

TEST(PTZVectors, LogTheLengthOfAMissingSpaceList) {
    using namespace PTZVectors;
    onvif::PTZConfigurationOptions noZoom = *OptionsWithRange(-1, 1);
    noZoom.Spaces->ContinuousZoomVelocitySpace.clear();
    onvif::PTZConfigurationOptions noSpaces;
    noSpaces.Spaces.emplace();
    // Absent options log nothing after the colon, while a list that exists but is empty logs 0.
    const std::pair<Options, QString> cases[]{
        {{}, "ContinuousPanTiltVelocitySpace?.Length:\r\n"},
        {noSpaces, "ContinuousPanTiltVelocitySpace?.Length:0\r\n"},
        {noZoom, "ContinuousZoomVelocitySpace?.Length:0\r\n"},
    };
    for (const auto& [options, sLine] : cases) {
        PCLUtility::StartLogging();
        // Pan 0.2 and zoom 1.2 ask for both parts, so both space lists are looked up.
        HeldVelocity(0.2, 0, 1.2, options);
        EXPECT_TRUE(PCLUtility::GetLog().contains("ptzConfigurationOptions?.Spaces?." + sLine)) << sLine.toStdString();
    }
}

class PTZ : public testing::Test {
protected:
    explicit PTZ(const char* sHead = "continuous") : device({{"ptz", sHead}}) {}

    // Runs until `held` is cleared or the move reaches its own time limit. The options are empty,
    // so the velocity is not fitted to a range of the camera.
    Task<> Hold() { return DoContinuousPTZ(camera, "main", 0.2, 0, 1, Now(), {}, held); }

    // Returns the last status that the set-up told. The callback refers to the local string, which
    // is sound because Await ends before the function returns.
    QString SetUpProfile() {
        QString sLast;
        Await(SetupPTZ(
            camera, {}, [&](const QString& sStatus) { sLast = sStatus; }, Now(),
            camera->onvifDevice->GetProfile("sub")));
        return sLast;
    }

    // Must be declared before `camera`, whose initializer uses it: members are initialized in the
    // order of their declaration.
    SimulatedDevice device;
    const std::shared_ptr<NVTInfo> camera = SetUpCamera(device);
    // Starts as true, meaning that the button is down. It is shared because a detached move may
    // still read it while the test goes on.
    const std::shared_ptr<AtomicBool> held = std::make_shared<AtomicBool>(true);
};

struct RelativePTZ : PTZ {
    RelativePTZ() : PTZ("relative") {}
};

TEST_F(PTZ, StepsMoveForASecond) {
    const auto options = Await(GetPTZConfigurationOptions(camera, "main", Now()));
    Await(MovePanTilt(camera, "main", 0.25, -0.9, Now(), options));
    Await(DoZoom(camera, "main", 1.5, Now(), options));

    const auto moves = device.Requests("ContinuousMove");
    const auto stop = device.Requests("Stop").at(0);
    // The device's range has a width of 2: 0.25 becomes 0.5, -0.9 becomes -1.8 and is clamped to
    // -1, and zoom 1.5 gives (1.5 - 1) / 2 * 2 = 0.5.
    EXPECT_EQ(moves.at(0).Argument("Velocity/PanTilt/@x"), "0.5");
    EXPECT_EQ(moves.at(0).Argument("Velocity/PanTilt/@y"), "-1");
    EXPECT_EQ(moves.at(1).Argument("Velocity/Zoom/@x"), "0.5");
    // Asks for 900 ms and not a full second, which leaves room for the time the requests travel.
    EXPECT_GE(stop.arrival - moves.at(0).arrival, 900ms);
    EXPECT_EQ(stop.Argument("PanTilt") + ' ' + stop.Argument("Zoom"), "true true");
    EXPECT_EQ(device.State("ptz/moving"), false);
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST_F(PTZ, HeldMoveLastsUntilReleasedAndQuittingWaitsForItsStop) {
    // Detached, so that the test can watch the device while the move is held. From here on only
    // PendingWork knows of it, and waiting for that must include the Stop.
    Detach(Hold());
    ASSERT_TRUE(device.WaitForRequest("ContinuousMove"));
    RunFor(600ms);
    EXPECT_EQ(device.State("ptz/moving"), true);

    held->bValue(false);
    Await(PendingWork::AllDoneAsync());
    EXPECT_EQ(device.State("ptz/moving"), false);
}

TEST_F(PTZ, MoveThatIsNeverReleasedStopsByItself) {
    auto move = Hold();
    // Shortens the waits to a tenth, so the move's own time limit comes soon. Nothing clears
    // `held` here.
    SetTimeScale(0.1);
    Await(std::move(move));
    EXPECT_EQ(device.Operations().back(), "Stop");
}

TEST_F(PTZ, RefusedOrLostMoveStillEndsInStop) {
    // Released from the start, so a held move has no reason to last and goes on to its Stop.
    held->bValue(false);
    // The refusal is good for one request, the hang-up has no such limit. The rounds thus meet a
    // refused held move, a lost held move and a lost zoom step.
    device.Refuse({"ContinuousMove", 1});
    device.HangUp({"ContinuousMove"});
    for (int i = 0; i < 3; ++i) {
        device.ClearRequests();
        Await(i < 2 ? Hold() : DoZoom(camera, "main", 2, Now(), {}));
        EXPECT_EQ(device.Operations().front(), "ContinuousMove");
        EXPECT_EQ(device.Operations().back(), "Stop");
    }
}

TEST_F(PTZ, UnansweredMoveIsStoppedWithoutWaitingAndAgainWhenItTakesEffect) {
    device.Stall({"ContinuousMove"});
    auto move = Hold();
    held->bValue(false);
    // The Stop has to arrive while the move is still unanswered, so a release does not wait for
    // the camera.
    ASSERT_TRUE(device.WaitForRequest("Stop"));

    device.Behave();
    Await(std::move(move));
    // The stalled move takes effect after the first Stop, which therefore could not end it.
    // Without the second Stop the camera would go on moving.
    EXPECT_EQ(device.Operations(), (QStringList{"ContinuousMove", "Stop", "Stop"}));
    EXPECT_EQ(device.State("ptz/moving"), false);
}

TEST_F(RelativePTZ, IsMovedByTranslations) {
    Await(MovePanTilt(camera, "main", 0.25, -0.5, Now(), {}));
    Await(DoZoom(camera, "main", 2, Now(), {}));
    // Translations are not doubled as step velocities are: pan 0.25 arrives as 0.25, and zoom 2 as
    // (2 - 1) / 2 = 0.5.
    EXPECT_EQ(device.State("ptz/position"), (nlohmann::json{{"pan", 0.25}, {"tilt", -0.5}, {"zoom", 0.5}}));
    EXPECT_TRUE(device.Requests().front().Argument("Translation/PanTilt/@space").endsWith("TranslationGenericSpace"));
    EXPECT_EQ(device.Requests().front().Argument("Speed/PanTilt/@x"), "0.5");

    // Resetting is an AbsoluteMove, so the zoom gets back to 0 whatever translations came before.
    Await(ResetZoom(camera, "main", Now()));
    EXPECT_EQ(device.State("ptz/position/zoom"), 0);
    // Already released, the held move sends a single RelativeMove and then its Stop, the last two
    // of the five operations compared below.
    held->bValue(false);
    Await(Hold());
    EXPECT_EQ(device.Operations().mid(0, 5),
              (QStringList{"RelativeMove", "RelativeMove", "AbsoluteMove", "RelativeMove", "Stop"}));
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST_F(PTZ, NothingIsSentWithoutAConfiguration) {
    camera->onvifDevice->aPTZConfiguration.clear();
    // The calls cover an unknown profile and a missing camera. They must return quietly, without a
    // request.
    Await(MovePanTilt(camera, "unknown", 1, 1, Now(), {}));
    Await(DoZoom(nullptr, "main", 2, Now(), {}));
    Await(DoContinuousPTZ(camera, "unknown", 1, 1, 1, Now(), {}, held));
    EXPECT_FALSE(Await(GetPTZConfigurationOptions(camera, "unknown", Now())));
    EXPECT_THAT(device.Requests(), IsEmpty());
}

TEST_F(PTZ, SetUpGivesAProfileTheDevicesConfiguration) {
    EXPECT_EQ(SetUpProfile(), "PTZ has been configured.");
    // The profile has a configuration already, so a look at it is enough and nothing is added.
    EXPECT_EQ(device.Operations(), QStringList{"GetProfile"});

    // Takes the configuration away, so that the next calls have to add one. The refusal and the
    // ignored request are used up by one call apiece, and the third call gets through.
    device.SetState("profiles/sub/PTZ", nullptr);
    device.Refuse({"GetProfile", 1});
    EXPECT_EQ(SetUpProfile(), "Unable to retrieve the media profile for PTZ configuration");
    device.Ignore({"AddPTZConfiguration", 1});
    EXPECT_EQ(SetUpProfile(), "Failed to add a PTZ configuration to the media profile.");
    EXPECT_EQ(SetUpProfile(), "Adding a PTZ configuration to the media profile succeeded.");
    EXPECT_EQ(device.State("profiles/sub/PTZ"), "PTZConfig1");

    device.SetState("profiles/sub/PTZ", nullptr);
    camera->onvifDevice->aPTZConfiguration.clear();
    EXPECT_TRUE(SetUpProfile().startsWith("Getting Profile sub failed with error:"));
}

TEST_F(PTZ, PresetCommandsAreTrueOnlyWhenTheCameraConfirms) {
    const auto sAddress = camera->onvifDevice->sPTZServiceXAddr();
    // Supplies the arguments that all preset commands begin with. It is generic because the
    // commands differ in their further arguments and in what they return.
    const auto send = [&](auto command, auto... arguments) {
        return Await(command(sAddress, camera->onvifDevice->sDeviceXAddr(), camera->sUserName, camera->sPassword, Now(),
                             "main", arguments...));
    };
    EXPECT_TRUE(send(GotoPresetAsync, "2"));
    // An empty token makes a new preset, while "1" in the next line gives an existing one a new
    // name.
    EXPECT_TRUE(send(SetPresetAsync, "Porch", QString()));
    EXPECT_TRUE(send(SetPresetAsync, "Drive", "1"));
    EXPECT_TRUE(send(RemovePresetAsync, "2"));

    QStringList presets;
    for (const auto& preset : send(GetProfilePTZConfiguration))
        presets << preset.Name + ' ' + Text(*preset.PTZPosition);
    EXPECT_EQ(presets, (QStringList{"Drive 0.5 0 0.5", "Porch 0.5 0 0.5"}));
    EXPECT_THAT(device.Complaints(), IsEmpty());

    // Preset "2" was removed above. Storing under its token must fail too, and not quietly create
    // a new preset.
    EXPECT_FALSE(send(GotoPresetAsync, "2"));
    EXPECT_FALSE(send(SetPresetAsync, "Gone", "2"));
    EXPECT_FALSE(send(RemovePresetAsync, "2"));
}

}  // namespace
