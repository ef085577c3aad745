/*
 * Runs the whole set-up of a camera against a simulated device: first contact, profiles,
 * configurations, the program's own profiles, PTZ and the snapshot address. Start hands over
 * callbacks that keep the resulting ONVIFDevice in `d`, count the calls and collect the status
 * lines. The tests compare these with the requests that the device received, in their order. Where
 * it matters, Play opens the stream from a local RTSP server with nothing but the result in `d`.
 * Refused log-ins are counted outside the fixture, so a test that relies on the count has to reset
 * it.
 */
#include "cameras/setup/DeviceSetup.h"

#include <QWindow>

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/streams/StreamingAddress.h"
#include "core/Strings.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/rtsp/Viewer.h"
#include "support/ExpectedReports.h"
#include "support/Playback.h"
#include "support/Refusals.h"
#include "support/RtspServer.h"
#include "support/SimulatedDevice.h"
#include "support/Wait.h"

using testing::Contains;
using testing::IsEmpty;
using testing::Not;

namespace {

/// GetDeviceInformation also goes once without credentials, as `Operations` does not show: what the device answers to
/// anyone tells nothing of them.
const QStringList kFirstContact{"GetSystemDateAndTime", "GetDeviceInformation", "GetCapabilities", "GetServices"};
// Asked in this order before any profile is created, because the profiles are put together from
// the answers.
const QStringList kConfigurations{"GetAudioSourceConfigurations", "GetAudioEncoderConfigurations",
                                  "GetVideoSourceConfigurations", "GetVideoEncoderConfigurations"};
// The steps for one profile of the program's own. Deleting comes first, so one left by an earlier
// set-up does not stand in the way of CreateProfile, and the final GetProfile verifies what the
// device stored.
const QStringList kOwnProfile{"DeleteProfile",
                              "CreateProfile",
                              "AddVideoSourceConfiguration",
                              "AddVideoEncoderConfiguration",
                              "AddAudioSourceConfiguration",
                              "AddAudioEncoderConfiguration",
                              "GetProfile"};

// Takes the time from the WS-Security header of the request. A request without one gives an
// invalid QDateTime, so such requests have to be sorted out before.
QDateTime StampOf(const DeviceRequest& request) {
    static const QRegularExpression kCreated("<Created[^>]*>([^<]*)");
    return QDateTime::fromString(kCreated.match(request.sEnvelope).captured(1), Qt::ISODate);
}

class DeviceSetup : public testing::Test {
protected:
    DeviceSetup() {
        // A fixed zone five hours behind UTC, without summer time. Local time taken for UTC would
        // then shift the stamps by five hours, even on a machine that runs in UTC. The C library
        // takes the new value on with tzset.
        qputenv("TZ", "EST5");
        tzset();
        // The size of this window goes into the names of the program's own profiles, such as
        // IH1366x728.
        _window.resize(1366, 728);
        _window.show();
    }

    Task<> Start(const SimulatedDevice& device, bool bSlow = false,
                 const QString& sPassword = SimulatedDevice::kPassword) {
        return StartAt(device.Address(), bSlow, sPassword);
    }

    Task<> StartAt(const QString& sAddress, bool bSlow = false, const QString& sPassword = SimulatedDevice::kPassword) {
        const auto keep = [this](std::shared_ptr<ONVIFDevice> result, const std::any& oState) {
            // The 7 is what StartAt passes as the caller's state, and it has to come back
            // unchanged.
            EXPECT_EQ(std::any_cast<int>(oState), 7);
            ++iCallbacks;
            d = std::move(result);
        };
        const auto show = [this](const QString& sStatus) { statuses << sStatus; };
        return IPSecurity::RetrieveIPSecurityDeviceInfoAsync(sAddress, SimulatedDevice::kUser, sPassword, keep, gone,
                                                             show, 7, bSlow);
    }

    /// Options for a camera whose clock is an hour off and whose streams come from `server`.
    static nlohmann::json Streaming(const RtspServer& server, nlohmann::json options) {
        options["clock_offset"] = -3600;
        // The device fills in the placeholders. For the profile "main" the path becomes "/main",
        // the one that kMainStream serves.
        options["stream_uri"] = "rtsp://{host}:" + std::to_string(server.Port()) + "/{profile}";
        return options;
    }

    /// The colour that the profile's stream shows, when opened as the camera view would.
    QString Play(const QString& sProfileToken) const {
        // Starts from a new NVTInfo with only the address and the log-in, so whatever else the
        // stream needs has to come from `d`.
        const auto camera =
            std::make_shared<NVTInfo>("", "", "", d->sAddress, SimulatedDevice::kUser, SimulatedDevice::kPassword);
        camera->onvifDevice = d;

        Viewer viewer(Await(IPCameraUtility::GetStreamingURL(camera, sProfileToken, "test")),
                      IPCameraUtility::ConvertONVIFTTransportProtocolToDorvant(camera->transportProtocol));
        viewer.decoder.StartDecoding();
        EXPECT_TRUE(viewer.WaitForPictures(1));
        return ColorOf(viewer.canvas->LastPicture());
    }

    void ResizeWindow(QSize size) { _window.resize(size); }

    const nlohmann::json kMainStream{{"path", "/main"}, {"color", "blue"}};
    // The result of the last set-up. Tests that start several reset it to null before, so that an
    // earlier result cannot pass for the new one.
    std::shared_ptr<ONVIFDevice> d;
    int iCallbacks = 0;
    QStringList statuses;
    // Cancelled by a test to play a caller that has left.
    CancelToken gone;

private:
    QWindow _window;
};

TEST_F(DeviceSetup, MediaCameraBehindPortForwardingEndsInAStreamThatPlays) {
    RtspServer server(kMainStream);
    // The device reports an address that the caller cannot reach, as behind a router. The set-up
    // has to keep to the address it was given, which the snapshot address further down confirms.
    SimulatedDevice device(Streaming(server, {{"reported_address", "10.9.8.7:8000"}}));
    device.Delay({"*"}, 150ms);
    Await(Start(device));

    ASSERT_EQ(iCallbacks, 1);
    EXPECT_EQ(d->sError, "");
    // The sequence kOwnProfile comes twice, once for the H.264 profile and once for the JPEG one.
    EXPECT_EQ(device.Operations(),
              (kFirstContact + QStringList{"GetProfiles", "GetServiceCapabilities"} + kConfigurations + kOwnProfile +
               kOwnProfile + QStringList{"GetConfigurations", "GetProfiles", "GetSnapshotUri"}));
    EXPECT_THAT(device.Complaints(), IsEmpty());
    auto requests = device.Requests();
    // The first request asks for the device's time. Stamps have to follow that clock, so it cannot
    // carry one yet.
    EXPECT_FALSE(requests.front().bHasCredentials);
    // Those without credentials carry no stamp.
    std::erase_if(requests, [](const DeviceRequest& request) { return !request.bHasCredentials; });
    // An empty request in front moves the first stamped one to index 1, from which the loop
    // counts.
    requests.insert(requests.begin(), DeviceRequest{});
    for (std::size_t i = 1; i < requests.size(); ++i) {
        // Every answer takes 150 ms, so the stamps have to move on with the requests. Two seconds
        // of slack are allowed: at i = 15 the bound is 14 * 150 - 2000 = 100 ms, and a stamp that
        // was made once and used again would fail from there on.
        EXPECT_GE(StampOf(requests[1]).msecsTo(StampOf(requests[i])), qint64(i - 1) * 150 - 2000)
            << "the stamps lag at request " << i;
    }

    EXPECT_EQ(d->sMake + '/' + d->sModel + '/' + d->sFirmwareVersion, "Acme/X100/2.4.1");
    EXPECT_EQ(d->sSingleViewProfileToken(), "main");
    EXPECT_EQ(d->profileH264()->token, "main");
    // The J marks the JPEG profile and the H the H.264 one. The checks of the device's state below
    // show that the matching encoders were really added there.
    EXPECT_EQ(d->profileJPEG->token, "IJ1366x728");
    EXPECT_EQ(d->sSnapshotUri(), "http://" + device.Address() + "/snapshot/main.jpg");
    EXPECT_EQ(d->aPTZConfiguration.size(), 1u);
    EXPECT_FALSE(d->bONVIFPortOverride);
    EXPECT_EQ(device.State("profiles/IH1366x728/VideoEncoder"), "EncoderMain");
    EXPECT_EQ(device.State("profiles/IH1366x728/AudioEncoder"), "AudioAAC");
    EXPECT_EQ(device.State("profiles/IJ1366x728/VideoEncoder"), "EncoderJPEG");
    EXPECT_EQ(statuses.front(), "Base address:" + device.Address());
    EXPECT_THAT(statuses, Contains("Profile IH1366x728 has been verified"));
    EXPECT_EQ(statuses.back(), "Retrieving snapshot URI...");

    EXPECT_EQ(Play("main"), "blue");
}

TEST_F(DeviceSetup, AJpegProfileNearerTheWindowSizeIsKeptForJpegOnly) {
    // 1280 by 720 is nearer this window than the H.264 profile of 1920 by 1080.
    ResizeWindow({1024, 600});
    RtspServer server(kMainStream);
    SimulatedDevice device(Streaming(server, {}));
    Await(Start(device));

    ASSERT_EQ(d->sError, "");
    EXPECT_EQ(d->sSingleViewProfileToken(), "main");
    // The JPEG profile must not take the place of this one, although its size is nearer the
    // window.
    EXPECT_EQ(d->profileH264()->token, "main");
    EXPECT_EQ(d->profileJPEG->VideoEncoderConfiguration->token, "EncoderJPEG");
    EXPECT_EQ(Play(d->sSingleViewProfileToken()), "blue");
}

TEST_F(DeviceSetup, Media2OnlyCameraEndsInAStreamThatPlays) {
    // This device lacks the first media service, so an absent service address is reported on the
    // way and is expected here.
    const ExpectedReports reports({"Service address is null."});
    RtspServer server(kMainStream);
    SimulatedDevice device(Streaming(server, {{"variant", "media2-only"}, {"reported_address", "10.9.8.7"}}));
    device.Delay({"*"}, 150ms);
    Await(Start(device));

    ASSERT_EQ(iCallbacks, 1);
    EXPECT_EQ(d->sError, "");
    // No profile is created on such a device: the list is read, then the PTZ configurations, then
    // the list again.
    EXPECT_EQ(device.Operations(), (kFirstContact + QStringList{"GetProfiles", "GetConfigurations", "GetProfiles"}));
    EXPECT_EQ(d->aMediaProfiles.size(), 3u);
    // No profile for the single view is chosen, so the stream has to be found by its token alone.
    EXPECT_FALSE(d->profileSingleView);
    EXPECT_EQ(Play("main"), "blue");
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST_F(DeviceSetup, AUserLevelAccountOnADeviceThatAnswersAnyoneEndsInAStreamThatPlays) {
    // The account may not make the optional requests, and what the device is, it tells anyone. None of its refusals
    // is a wrong password, however often it is set up.
    RtspServer server(kMainStream);
    SimulatedDevice device(Streaming(server, {{"rights", "user"}, {"open_device_information", true}}));
    // Stands for this user and password at this device. The refusals are looked up by its account.
    const auto login = LogInRefusals::LogInOf(QUrl(device.ServiceAddress("media")), SimulatedDevice::kUser,
                                              SimulatedDevice::kPassword);
    for (int i = 0; i < 3; ++i) {
        d = nullptr;
        Await(Start(device));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->sError, "") << i;
        EXPECT_EQ(RefusalsOf(login.account), 0) << i;
    }
    // The device did turn requests down, but for lack of rights. Only iRefused counts rejected
    // credentials, and that has to stay 0, or the account would be held back for no reason.
    EXPECT_GT(device.Count().iUnauthorized, 0);
    EXPECT_EQ(device.Count().iRefused, 0);
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);
    EXPECT_EQ(Play("main"), "blue");
}

TEST_F(DeviceSetup, AccessControlDeviceNeedsNoMedia) {
    // The clock is an hour ahead here, the opposite of the streaming tests. Wrongly stamped
    // requests would show up in the complaints.
    SimulatedDevice device({{"variant", "door-controller"}, {"clock_offset", 3600}});
    device.Delay({"*"}, 150ms);
    Await(Start(device));

    ASSERT_EQ(iCallbacks, 1);
    EXPECT_EQ(d->sError, "");
    EXPECT_TRUE(d->bSupportAccessControl());
    // Ends after the first contact: a door controller has no profiles to ask for, and that is no
    // error.
    EXPECT_EQ(device.Operations(), kFirstContact);
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST_F(DeviceSetup, WrongPasswordAndSilenceAreFailures) {
    const QString sNoInformation =
        "Unable to get device information. \r\nManufacturer: \r\nModel: \r\nFirmware version: ";
    SimulatedDevice device;
    Await(Start(device, false, "wrong"));
    EXPECT_EQ(d->sError, XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
    // And once without credentials, to learn whether the answer would show them to be right.
    EXPECT_EQ(device.Operations(), (QStringList{"GetSystemDateAndTime", "GetDeviceInformation"}));
    EXPECT_EQ(device.AnonymousRequests("GetDeviceInformation").size(), 1u);

    d = nullptr;
    device.ClearRequests();
    device.Stall({"*"});
    // Shrinks the waits so that the time-out comes quickly. The message still has to name the full
    // kTimeout, not the shortened wait.
    SetTimeScale(0.002);
    Await(Start(device));
    EXPECT_EQ(d->sError,
              sNoInformation + "\r\n" +
                  XRUtils::GetString("the_device_gave_no_answer_within_").arg(onvif::ONVIFClient::kTimeout.count()) +
                  "\r\nThe request timed out.");
    // One callback for each of the two set-ups: a failure is told exactly once, too.
    EXPECT_EQ(iCallbacks, 2);
    EXPECT_EQ(device.Operations(), QStringList{"GetSystemDateAndTime"}) << "asked on after the silence";
}

TEST_F(DeviceSetup, AnAddressWithAPortThatCannotBeReachedIsRefusedBeforeAnythingIsAsked) {
    // As an imported list's pending set-up starts it, without the add page's look at the address.
    for (const QString sAddress : {"127.0.0.1:70000", "127.0.0.1:0"}) {
        SCOPED_TRACE(sAddress.toStdString());
        d = nullptr;
        statuses.clear();
        Await(StartAt(sAddress));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->sError,
                  "The format of the address seems to be wrong.  Error: Invalid port or port number out of range");
        // This line would show that the first request was under way, so the address has to be
        // judged before it.
        EXPECT_THAT(statuses, Not(Contains("Retrieving device time...")));
    }
}

TEST_F(DeviceSetup, AWrongPasswordCostsTheDeviceFourRefusedRequestsInAll) {
    // A device that refuses it with a fault; one that refuses it with a bare HTTP 401; one with WS-Security's own
    // fault; one that tells what it is to anyone, and refuses the password only from the next request on; one that
    // also gives its profiles to anyone; and two that answer GetDeviceInformation with credentials by a server's
    // failure or with nothing, so that the question that would settle a refusal gets no verdict.
    struct Kind {
        nlohmann::json options;
        // Null leaves the device's own answer in place. An empty text is not null and does replace
        // it, with an empty body and the status given next.
        const char* sInformationBody = nullptr;
        int iInformationStatus = 0;
    };
    const Kind kinds[] = {{nlohmann::json::object()},
                          {{{"token_refusal", "http"}}},
                          {{{"token_refusal", "wsse"}}},
                          {{{"open_device_information", true}}},
                          {{{"open_device_information", true}, {"open_operations", {"GetProfiles"}}}},
                          {nlohmann::json::object(), "", 500},
                          {nlohmann::json::object(), "", 200}};
    for (const auto& [options, sInformationBody, iInformationStatus] : kinds) {
        SCOPED_TRACE(options.dump() + (sInformationBody ? " GetDeviceInformation answered " +
                                                              std::to_string(iInformationStatus) + " empty"
                                                        : ""));
        // Refusals are remembered beyond a single device, so without this the count of one kind
        // would run into the next.
        LogInRefusals::ForgetAll();
        SimulatedDevice device(options);
        if (sInformationBody) device.Answer({"GetDeviceInformation"}, sInformationBody, iInformationStatus);
        // Each set-up with the wrong password is told so, and asks nothing more with it once the device has
        // refused it four times.
        for (int i = 0; i < 10; ++i) {
            d = nullptr;
            Await(Start(device, false, "wrong"));
            ASSERT_TRUE(d);
            EXPECT_EQ(d->sError, IPSecurity::CredentialsRefusedText()) << i;
        }
        // Counted by the device itself and over all ten set-ups, not for each one.
        EXPECT_EQ(device.Count().iRefused, LogInRefusals::kMax);
        const auto wrong =
            LogInRefusals::LogInOf(QUrl(device.ServiceAddress("device")), SimulatedDevice::kUser, "wrong");
        EXPECT_FALSE(LogInRefusals::IsAccepted(wrong));
        // Held back as refused, which is what the camera's tile tells from then on.
        EXPECT_EQ(LogInRefusals::HoldOf(wrong), LogInRefusals::Hold::Refused);

        // The right password is another account, which the refusals do not touch.
        d = nullptr;
        Await(Start(device));
        EXPECT_TRUE(d->sError.isEmpty()) << d->sError.toStdString();
        // Still the same number: the right password went through without another refusal.
        EXPECT_EQ(device.Count().iRefused, LogInRefusals::kMax);
    }
}

// Stops the set-up at eight places from the first request to the last, one per round. Wherever the
// caller leaves, the request under way may end, but nothing may follow it.
TEST_F(DeviceSetup, CallerThatLeavesHearsNothingMore) {
    SimulatedDevice device;
    for (const QString sOperation :
         {"GetSystemDateAndTime", "GetCapabilities", "GetServices", "GetAudioEncoderConfigurations", "CreateProfile",
          "AddAudioEncoderConfiguration", "GetConfigurations", "GetSnapshotUri"}) {
        SCOPED_TRACE(sOperation.toStdString());
        // A token stays cancelled, so each round needs a new one.
        gone = {};
        device.ClearRequests();
        device.Stall({sOperation});
        auto setup = Start(device);
        ASSERT_TRUE(device.WaitForRequest(sOperation));
        gone.Cancel();
        // Lines told before the cancellation were in order. Clearing them here leaves only those
        // that came too late.
        statuses.clear();
        device.Behave();
        Await(std::move(setup));

        // Not reset between the rounds, because no round may call back at all.
        EXPECT_EQ(iCallbacks, 0);
        EXPECT_THAT(statuses, IsEmpty());
        // The stalled request has to remain the last one, even though the device answers again.
        EXPECT_EQ(device.Operations().back(), sOperation);
    }
}

TEST_F(DeviceSetup, MakeDecidesWhatIsAsked) {
    struct Case {
        const char* sMake;
        bool bSlow;
        bool bConfigurations;
    };
    // Configurations are left alone for a slow connection, for the makes "xNVSIP" and "IPCAM", and
    // for an empty make. " rtt", with its leading blank, is asked for them, but like the others
    // gets no profile of the program's own.
    for (const auto& [sMake, bSlow, bConfigurations] : {Case{"Acme", true, false},
                                                        {"xNVSIP", false, false},
                                                        {"IPCAM", false, false},
                                                        {"", false, false},
                                                        {" rtt", false, true}}) {
        SCOPED_TRACE(sMake);
        SimulatedDevice device({{"make", sMake}, {"ptz", "none"}});
        Await(Start(device, bSlow));
        EXPECT_EQ(d->sError, "");
        EXPECT_EQ(device.Operations().contains("GetVideoEncoderConfigurations"), bConfigurations);
        EXPECT_THAT(device.Requests("CreateProfile"), IsEmpty());
        EXPECT_EQ(d->listUnsupportedFunctions, QStringList{"PTZ"});
    }
}

TEST_F(DeviceSetup, GetsByWithoutTheOptionalAnswers) {
    SimulatedDevice device({{"audio", false}});
    // These refusals have no limit, so asking again does not help. Each answer has to be
    // dispensable, and its absence shows only in the status lines.
    for (const auto* sOperation : {"GetDeviceInformation", "GetServices", "GetServiceCapabilities", "GetConfigurations",
                                   "GetSnapshotUri", "GetProfile"}) {
        device.Refuse({sOperation});
    }
    // Only the first two attempts are lost, so the profiles, which the set-up cannot do without,
    // arrive by a later attempt.
    device.HangUp({"GetProfiles", 2});
    Await(Start(device));

    EXPECT_EQ(d->sError, "");
    EXPECT_EQ(d->sMake + '/' + d->sModel, "Acme/X100");
    EXPECT_TRUE(d->bONVIFPortOverride);
    EXPECT_EQ(d->aPofile.size(), 3u) << "unverified profiles are deleted again";
    // The device has no audio, so there is no audio source to add to the new profiles.
    EXPECT_THAT(device.Operations(), Not(Contains("AddAudioSourceConfiguration")));
    EXPECT_THAT(statuses, testing::IsSupersetOf(
                              {"Null result.", "Null GetProfilesResponse", "Null GetServiceCapabilitiesResponse1.",
                               "Null GetAudioEncoderConfigurationsResponse", "Null GetConfigurationsResponse",
                               "Retrieving snapshot URI failed. Error: null"}));
}

TEST_F(DeviceSetup, IncompleteConfigurationsSpoilOnlyTheirOwnProfile) {
    SimulatedDevice device;
    // Without its bounds the video source cannot be added. Both profiles try it, hence the two
    // status lines, and this alone does not spoil IH1366x728.
    device.SetState("configurations/VideoSource/VideoSourceConfig1/Bounds", nullptr);
    // The JPEG encoder lacks its resolution, so just IJ1366x728 fails, which accounts for the
    // single line about creating a profile.
    device.SetState("configurations/VideoEncoder/EncoderJPEG/Resolution", nullptr);
    Await(Start(device));

    EXPECT_EQ(d->sError, "");
    EXPECT_TRUE(d->GetProfile("IH1366x728"));
    EXPECT_FALSE(d->GetProfile("IJ1366x728"));
    EXPECT_EQ(statuses.filter("Adding a video source failed. This may be OK.  Error:").size(), 2);
    EXPECT_EQ(statuses.filter("Creating profile failed with error:").size(), 1);
}

TEST_F(DeviceSetup, SaysWhyACameraCannotBeViewed) {
    const ExpectedReports reports({"Service address is null."});
    SetTimeScale(0.2);
    SimulatedDevice device;
    // Leaves one profile that has a name and no video. The slow set-up below adds none of its own,
    // so nothing suitable can turn up.
    device.SetState("profiles", {{"empty", {{"Name", "No video"}}}});
    Await(Start(device, true));
    EXPECT_EQ(d->sError, "This device does not have a profile suitable for mobile monitoring");

    // The refusals add up over the rest of the test. Each one fails an earlier step than the one
    // before, so the message of that earlier step has to come out.
    device.Refuse({"GetProfiles"});
    Await(Start(device, true));
    EXPECT_EQ(d->sError, "Unable to retrieve media profiles.");

    device.Refuse({"GetCapabilities"});
    device.Refuse({"GetServices"});
    Await(Start(device, true));
    EXPECT_EQ(d->sError, "Unable to retrieve media service for model: X100");
}

TEST_F(DeviceSetup, UnexpectedFailureIsNoSuccess) {
    const ExpectedReports reports({"Exception from SetUpNVT():"});
    SimulatedDevice device;
    // The exception comes from the caller's own status callback, in the middle of the set-up. It
    // has to be caught and reported, and the callback for the result must still be called with an
    // error.
    const auto failAtPTZ = [](const QString& sStatus) {
        if (sStatus.startsWith("PTZ Service address:")) throw std::runtime_error("unexpected");
    };
    // Calls the function directly, because Start passes its own status callback and expects the
    // state 7. Here the token and the state are empty.
    Await(IPSecurity::RetrieveIPSecurityDeviceInfoAsync(
        device.Address(), SimulatedDevice::kUser, SimulatedDevice::kPassword,
        [this](auto result, const auto&) { d = result; }, {}, failAtPTZ, {}, true));
    EXPECT_EQ(d->sError, "Error happened after media service retrieval started.");
    EXPECT_EQ(reports.Count(), 1);
}

}  // namespace
