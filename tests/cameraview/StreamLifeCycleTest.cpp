#include <QDir>

#include "ListedCamera.h"
#include "ViewDriver.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/snapshots/Snapshot.h"
#include "controls/LifeCycle.h"
#include "core/Strings.h"
#include "platform/Folders.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/VideoDecoder.h"
#include "streaming/rtsp/RTSPDecoder.h"
#include "streaming/rtsp/StreamState.h"
#include "support/ExpectedReports.h"
#include "support/MjpegServer.h"
#include "support/Refusals.h"
#include "support/RtspServer.h"
#include "support/ScriptedRtsp.h"
#include "support/SetUpCamera.h"

namespace {

void Leave(ViewDriver& ui) {
    ui.Reopen();
    Await(PendingWork::AllDoneAsync());
}

QString ThumbnailOf(const NVTInfo& camera) {
    return Await(Snapshot::GetLastSnapshotFileAsync(camera.sID()));
}

/// An ONVIF camera whose profile "main" is red and "sub" is green.
struct OnvifCamera {
    explicit OnvifCamera(const char* sVariant = "media")
        : device({{"variant", sVariant},
                  {"ptz", "none"},
                  {"stream_uri", "rtsp://{host}:" + std::to_string(server.Port()) + "/{profile}"}}) {
        record->transportProtocol = onvif::TransportProtocol::RTSP;
    }

    RtspServer server{
        nlohmann::json::array({{{"path", "/main"}, {"color", "red"}}, {{"path", "/sub"}, {"color", "green"}}})};
    SimulatedDevice device;
    std::shared_ptr<NVTInfo> record = SetUpCamera(device);
};

TEST(CameraView, GoesFromCameraToCameraAndEndsEachStream) {
    OnvifCamera onvif;
    RtspServer rtsp({{"codec", "h265"}, {"color", "blue"}});
    MjpegServer mjpeg(nlohmann::json{{"colour", "white"}});
    ViewDriver ui;

    ui.Show(onvif.record, "sub");
    ASSERT_TRUE(ui.WaitForPicture("green"));
    ui.Show(CameraAt(mjpeg.Url()));
    ASSERT_TRUE(ui.WaitForPicture("white"));
    EXPECT_TRUE(WaitFor([&] { return onvif.server.Count("TEARDOWN") == 1; }));
    ui.Show(CameraAt(rtsp.Url()));
    ASSERT_TRUE(ui.WaitForPicture("blue"));
    EXPECT_TRUE(WaitFor([&] { return mjpeg.OpenStreams() == 0; }));
    Leave(ui);
    EXPECT_TRUE(WaitFor([&] { return rtsp.Count("TEARDOWN") == 1; }));
}

TEST(CameraView, ASupersededSetUpLeavesNothingBehind) {
    OnvifCamera slow;
    MjpegServer mjpeg(nlohmann::json{{"colour", "blue"}});
    ViewDriver ui;

    slow.device.Stall({"GetStreamUri"});
    ui.Show(slow.record, "main");
    ASSERT_TRUE(slow.device.WaitForRequest("GetStreamUri"));
    const auto refresh = ui.View().InitializeFinalAsync();
    ui.Show(CameraAt(mjpeg.Url()));
    ASSERT_TRUE(ui.WaitForPicture("blue"));
    const auto decoder = ui.View().decoder();

    slow.device.Behave();
    ASSERT_TRUE(WaitFor([&] { return refresh.isReady(); }));
    EXPECT_EQ(ui.View().decoder(), decoder);
    EXPECT_EQ(slow.server.Count("DESCRIBE"), 0);

    for (int i = 0; i < 3; ++i) ui.View().btRefresh_Click();
    EXPECT_TRUE(decoder->bDisposed);
    ASSERT_TRUE(ui.WaitForPicture("blue"));
    EXPECT_TRUE(WaitFor([&] { return mjpeg.OpenStreams() == 1; }));
}

TEST(CameraView, TellsWhyThereIsNoPicture) {
    const auto make = [](NVTType kind, const QString& sAddress) {
        const auto camera = CameraAt(QUrl(sAddress));
        camera->mvtTye = kind;
        return camera;
    };
    const auto pending = make(NVTType::ONVIF, "127.0.0.1");
    pending->bONVIFInfoPending = true;
    const auto inactive = make(NVTType::RTSP, "rtsp://127.0.0.1/");
    inactive->bActive = false;
    const auto unknown = make(NVTType(7), "rtsp://127.0.0.1/");  // from a list written by a later version
    struct Case {
        std::shared_ptr<NVTInfo> camera;
        QString sText;
        bool bBusy = false;  // still waiting for something
    };
    const Case cases[] = {
        {make(NVTType::LEGACY, ""), "Unable to obtain a streaming URL."},
        {pending, "Yard is waiting for ONVIF setup.", true},
        {make(NVTType::RTSP, ""), "Unable to obtain a streaming URL."},
        {make(NVTType::ONVIF, "127.0.0.1"), "Unable to obtain the media profile."},
        {inactive, "This camera is inactive."},
        {unknown, "Unknown device type of Yard"},
    };
    ViewDriver ui(2);
    for (const auto& [camera, sText, bBusy] : cases) {
        ui.Show(camera);
        if (camera == unknown) EXPECT_EQ(ui.TakeMessage(), sText);
        EXPECT_TRUE(ui.WaitForText(sText)) << sText.toStdString();
        EXPECT_FALSE(ui.View().decoder());
        EXPECT_EQ(ui.View().State()->bIsDecoding(), bBusy) << sText.toStdString();
        EXPECT_EQ(ui.IsShown("progressRing"), bBusy) << sText.toStdString();
    }

    QStringList tips;
    const ViewState& state = *ui.View().State();
    const QObject watching;
    QObject::connect(&state, &ViewState::tipChanged, &watching, [&] { tips << state.sTip(); });
    ui.Show(StreamInfo{.ni = make(NVTType::RTSP, "rtsp://deleted/")});
    EXPECT_TRUE(ui.WaitForText("Please select a device by holding (touch-screen) or right-clicking (mouse) here."));
    EXPECT_FALSE(ui.View().si()->ni);
    EXPECT_TRUE(tips.contains("Please select a device by holding or right-clicking here."))
        << tips.join('|').toStdString();
    tips.clear();
    ui.Show(make(NVTType::MJPEG, "http://127.0.0.1:9/"));
    ui.Show(StreamInfo{});  // a cell that never had a camera is not told that its camera has gone
    EXPECT_TRUE(ui.WaitForText("Please select a device by holding (touch-screen) or right-clicking (mouse) here."));
    EXPECT_FALSE(tips.contains("Please select a device by holding or right-clicking here."))
        << tips.join('|').toStdString();

    ExpectedReports reports({"Inner exception from InitializeFinal(). si.ni.mvtTye: MJPEG"});
    ui.Show(make(NVTType::MJPEG, "camera/video"));
    EXPECT_TRUE(ui.TakeMessage().contains("not a valid absolute address"));
}

TEST(CameraView, AsksACameraThatRefusedThePasswordAgainOnlyWhenTheUserDoes) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    for (const int iSide : {1, 2}) {
        SetTimeScale(0.05);
        LogInRefusals::ForgetAll();  // each side has a camera of its own, though on the same host with the same account
        ScriptedRtsp camera(ScriptedRtsp::Refusing());
        const auto record = CameraAt(camera.Url());
        record->sUserName = "admin";
        record->sPassword = "wrong";
        ViewDriver ui(iSide);
        const int iCell = iSide * iSide - 1;
        ui.Show(record, {}, iCell);
        ASSERT_TRUE(ui.WaitForText(sRefused)) << iSide;
        RunFor(Scaled(70s));
        EXPECT_EQ(camera.LogIns("DESCRIBE"), 1) << iSide << ": a refused password is sent once";
        EXPECT_TRUE(ui.View(iCell).State()->sTip().startsWith(sRefused));

        // Another view of the camera, and the same one set up again, ask nobody.
        ui.Show(record, {}, 0);
        ASSERT_TRUE(WaitFor([&] { return ui.View(0).State()->sTip().startsWith(sRefused); }));
        Await(ui.View(iCell).InitializeFinalAsync());
        RunFor(Scaled(20s));
        EXPECT_EQ(camera.LogIns("DESCRIBE"), 1) << iSide;
        EXPECT_FALSE(ui.View(0).decoder());

        ui.View(iCell).btRefresh_Click();
        ASSERT_TRUE(WaitFor([&] { return camera.LogIns("DESCRIBE") == 2; }));
        RunFor(Scaled(20s));
        EXPECT_EQ(camera.LogIns("DESCRIBE"), 2) << iSide;
    }
}

TEST(CameraView, GivesACameraThatIsSlowToRefuseThePasswordNoMoreTriesThanOneThatIsQuick) {
    SetTimeScale(0.05);
    LogInRefusals::ForgetAll();
    // A strict camera under load: it counts each log-in when it comes, and answers its 401 a while later.
    ScriptedRtsp camera(ScriptedRtsp::Silent(),
                        {{"digest", {{"user", "admin"}, {"password", "secret"}}}, {"refusal_delay", 0.3}});
    const auto record = CameraAt(camera.Url());
    record->sUserName = "admin";
    record->sPassword = "wrong";
    ViewDriver ui(1);
    ui.Show(record, {}, 0);
    ASSERT_TRUE(ui.WaitForText(XRUtils::GetString("the_camera_refused_the_user_name_or_password_")));
    RunFor(Scaled(70s));
    EXPECT_EQ(camera.RefusedLogIns(), 1);

    ui.View(0).btRefresh_Click();
    EXPECT_TRUE(WaitFor([&] { return camera.RefusedLogIns() >= 2; }));
    RunFor(Scaled(20s));
    EXPECT_EQ(camera.RefusedLogIns(), 2);
}

TEST(CameraView, AnOnvifCameraBehindTheAddressOfARefusingOneAtAnotherPortPlaysAndItsRefreshesLeaveTheOtherAlone) {
    SetTimeScale(0.05);
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    // Another camera behind the same address, saved with the same credentials, refuses them: once, as a refusal is
    // not sent again.
    ScriptedRtsp neighbour(ScriptedRtsp::Refusing());
    const auto other = CameraAt(neighbour.Url(), "Gate");
    other->sUserName = SimulatedDevice::kUser;
    other->sPassword = SimulatedDevice::kPassword;
    // This camera's SOAP and RTSP services take them.
    const RtspServer server(
        nlohmann::json::array({{{"path", "/main"}, {"color", "blue"}}}),
        {{"user", SimulatedDevice::kUser.toStdString()}, {"password", SimulatedDevice::kPassword.toStdString()}});
    SimulatedDevice device{{{"stream_uri", "rtsp://{host}:" + std::to_string(server.Port()) + "/{profile}"}}};
    const auto camera = SetUpCamera(device);
    camera->transportProtocol = onvif::TransportProtocol::RTSP;

    ViewDriver ui(2);
    ui.Show(other, {}, 1);
    ASSERT_TRUE(WaitFor([&] { return ui.View(1).State()->sTip().startsWith(sRefused); }));
    ASSERT_EQ(neighbour.LogIns("DESCRIBE"), 1);

    // Its stream has a try of its own, and plays.
    ui.Show(camera, "main", 0);
    EXPECT_TRUE(ui.WaitForPicture("blue", 0));
    EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull());
    // Its Refreshes give tries back to its own services only.
    for (int i = 0; i < 3; ++i) {
        ui.View(0).btRefresh_Click();
        EXPECT_TRUE(ui.WaitForPicture("blue", 0));
    }
    RunFor(Scaled(20s));
    EXPECT_EQ(neighbour.LogIns("DESCRIBE"), 1);
    EXPECT_EQ(ui.View(1).State()->sTip().left(sRefused.size()), sRefused);
}

/// The requests that carried credentials.
std::ptrdiff_t WithPassword(MjpegServer& camera) {
    const auto requests = camera.Requests();
    return std::ranges::count_if(requests, [](const nlohmann::json& r) { return r.at("authorization") != ""; });
}

TEST(CameraView, AsksAnMJPEGCameraThatRefusedThePasswordAFewTimesAndThenTells) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    SetTimeScale(0.05);
    // A wrong password, and a right one whose every answer the camera calls stale: it takes none, and a refusal
    // costs two answers, the second to the nonce of the stale 401.
    const std::tuple<nlohmann::json, const char*, int> cases[] = {
        {{{"authentication", "both"}}, "wrong", 1},
        {{{"authentication", "digest"}, {"nonce_lifetime", 0}}, MjpegServer::kPassword, 2},
    };
    for (const auto& [options, sPassword, iPerRefusal] : cases) {
        SCOPED_TRACE(options.dump());
        LogInRefusals::ForgetAll();
        MjpegServer camera(options);
        const auto record = CameraAt(camera.Url());
        record->sUserName = MjpegServer::kUser;
        record->sPassword = sPassword;
        ViewDriver ui(1);
        ui.Show(record);
        ASSERT_TRUE(ui.WaitForText(sRefused));
        RunFor(Scaled(70s));
        EXPECT_EQ(WithPassword(camera), LogInRefusals::kMax * iPerRefusal);
        EXPECT_THAT(ui.View(0).State()->sTip().toStdString(), testing::HasSubstr(sRefused.toStdString()));

        ui.View(0).btRefresh_Click();
        ASSERT_TRUE(WaitFor([&] { return WithPassword(camera) == 2 * LogInRefusals::kMax * iPerRefusal; }));
    }
}

TEST(CameraView, GivesAnMJPEGCameraThatIsSlowToRefuseThePasswordNoMoreTriesThanOneThatIsQuick) {
    SetTimeScale(0.05);
    LogInRefusals::ForgetAll();
    // It counts each log-in when it comes, and answers its 401 a while later: the four tries take longer than a
    // view waits for a stream that has shown nothing.
    MjpegServer camera({{"authentication", "digest"}, {"slow_answers", {{"/video.mjpg", 0.5}}}});
    const auto record = CameraAt(camera.Url());
    record->sUserName = MjpegServer::kUser;
    record->sPassword = "wrong";
    ViewDriver ui(1);
    ui.Show(record);
    ASSERT_TRUE(ui.WaitForText(XRUtils::GetString("the_camera_refused_the_user_name_or_password_")));
    RunFor(Scaled(70s));
    EXPECT_EQ(WithPassword(camera), LogInRefusals::kMax);
}

TEST(CameraView, MJPEGViewsThatRefuseTogetherCostFourAndARefreshInOneGivesItsTriesBack) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    SetTimeScale(0.05);
    // Six cameras behind one address with the same account, started together with a wrong password.
    MjpegServer camera({{"authentication", "digest"}, {"fresh_nonce", true}, {"delay", 0.1}});
    ViewDriver ui(3);
    for (int i = 0; i < 6; ++i) {
        const auto record = CameraAt(camera.Url(QString("/video%1.mjpg").arg(i)), QString("Cam %1").arg(i));
        record->sUserName = MjpegServer::kUser;
        record->sPassword = "wrong";
        ui.Show(record, {}, i);
    }
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(WaitFor([&] { return ui.View(i).State()->sTip().contains(sRefused); })) << i;
    }
    RunFor(Scaled(20s));
    EXPECT_EQ(WithPassword(camera), LogInRefusals::kMax);

    // The other views, which stay refused, do not take back the tries that a Refresh gives.
    ui.View(0).btRefresh_Click();
    ASSERT_TRUE(WaitFor([&] { return WithPassword(camera) == 2 * LogInRefusals::kMax; }));
    RunFor(Scaled(20s));
    EXPECT_EQ(WithPassword(camera), 2 * LogInRefusals::kMax);
    EXPECT_TRUE(ui.View(0).State()->sTip().contains(sRefused));
}

TEST(CameraView, ViewsThatSetUpTheirStalledStreamsAgainCostFourWhereThePasswordChanged) {
    SetTimeScale(0.2);
    // A recorder whose streams stall after a few packets, their connections left open, and whose password changes
    // meanwhile, its sessions kept: each view gives its stream up and sets it up again by itself, and the stored
    // acceptance of the account no longer holds.
    constexpr int kCells = 9;
    auto options = ScriptedRtsp::Strict("secret");
    options["answer_delay"] = 0.5;
    options["media_packets"] = 40;
    ScriptedRtsp recorder(options["script"], options);
    ViewDriver ui(3);
    for (int i = 0; i < kCells; ++i) {
        const auto record =
            CameraAt(recorder.Url({}, "/channel" + QString::number(i)), "Channel " + QString::number(i));
        record->sUserName = "admin";
        record->sPassword = "secret";
        ui.Show(record, {}, i);
    }
    for (int i = 0; i < kCells; ++i) {
        ASSERT_TRUE(WaitFor([&] {
            const auto& decoder = ui.View(i).State()->decoder;
            return decoder && decoder->bVideoPlayStarted == true;
        })) << i;
    }
    recorder.SetPassword("changed", true);
    // The DESCRIBEs with the old password that the recorder refused: the log-ins of the streams set up again. (Each
    // view also ends its stalled session, and a TEARDOWN answered after the view has stopped listening is not heard.)
    const auto refusedLogIns = [&] {
        int iRefused = 0;
        for (const auto& request : recorder.Call("requests")) {
            const auto sText = QString::fromStdString(request["text"]);
            iRefused += sText.startsWith("DESCRIBE ") && sText.contains("\r\nAuthorization: ") && !request["taken"];
        }
        return iRefused;
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            for (int i = 0; i < kCells; ++i) {
                const ViewState& state = *ui.View(i).State();
                // Held back: for the refusals, or for a log-in of another view whose answer it waits for; or, where
                // the view set its stream up again after the account stood refused, before it made a decoder.
                if (const auto rtsp = state.rtspDecoder()) {
                    if (!(rtsp->State().bCredentialsRefused || rtsp->State().bWaitingForTurn)) return false;
                } else if (state.decoder || !state.ni() || CredentialRefusals::Of(*state.ni()).isNull() ||
                           state.sTip() != CredentialRefusals::Of(*state.ni())) {
                    return false;
                }
            }
            return true;
        },
        Scaled(120s)))
        << refusedLogIns();
    RunFor(Scaled(30s));
    // Fewer where refused TEARDOWNs were heard, which count as well.
    EXPECT_LE(refusedLogIns(), LogInRefusals::kMax);
}

TEST(CameraView, KeepsShowingWhyASilentCameraShowsNothingWhileItTriesAgain) {
    SetTimeScale(0.25);  // the time it takes is judged, so leave a busy machine some room
    ScriptedRtsp camera(ScriptedRtsp::Silent());
    ViewDriver ui;
    QStringList tips;
    const ViewState& state = *ui.View().State();
    const QObject watching;
    QObject::connect(&state, &ViewState::tipChanged, &watching, [&] { tips << state.sTip(); });
    const auto start = std::chrono::steady_clock::now();
    ui.Show(CameraAt(camera.Url()));

    const QString sVerdict = "Connection timed out. No video data have been received.";
    ASSERT_TRUE(WaitFor([&] { return state.sTip().startsWith(sVerdict); }));
    // The decoder's first look finds it silent since the start; the second would come at twelve seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, Scaled(10s));
    EXPECT_EQ(camera.Connections(), 1) << "the first decoder has its say";
    EXPECT_TRUE(tips.filter("No data have been received.  Please ensure the video device is accessible.").size() == 1);
    tips.clear();
    ASSERT_TRUE(WaitFor([&] { return camera.Connections() >= 3; }));
    RunFor(Scaled(1s));
    EXPECT_TRUE(state.sTip().startsWith(sVerdict));
    EXPECT_TRUE(tips.filter("Requesting media stream information").isEmpty()) << tips.join('|').toStdString();
}

TEST(CameraView, LetsADecoderThatNeverPlayedSayWhyBeforeTryingAgain) {
    // This camera describes its stream and then says nothing more: its decoder can tell so only at its second look,
    // later than the view sets up a stream again that stopped playing.
    SetTimeScale(0.1);
    const std::string sDescription =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Camera\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 26\r\na=control:trackID=1\r\n";
    ScriptedRtsp camera({{"DESCRIBE", Always(kOK + "Content-Type: application/sdp\r\nContent-Length: {length}\r\n\r\n" +
                                             sDescription)}});
    ViewDriver ui;
    const ViewState& state = *ui.View().State();
    ui.Show(CameraAt(camera.Url()));

    const QString sVerdict = "Connection timed out. No video data have been received.";
    ASSERT_TRUE(WaitFor([&] { return state.sTip().startsWith(sVerdict); }));
    EXPECT_EQ(camera.Connections(), 1);
    ASSERT_TRUE(WaitFor([&] { return camera.Connections() >= 2; }));
    RunFor(Scaled(1s));
    EXPECT_TRUE(state.sTip().startsWith(sVerdict)) << state.sTip().toStdString();
}

/// An ONVIF camera stored before it was contacted, as an import leaves it.
std::shared_ptr<NVTInfo> PendingAt(const SimulatedDevice& device) {
    const auto pending = std::make_shared<NVTInfo>("Gate", "Acme", "X100", device.Address(), SimulatedDevice::kUser,
                                                   SimulatedDevice::kPassword);
    pending->mvtTye = NVTType::ONVIF;
    pending->bONVIFInfoPending = true;
    pending->transportProtocol = onvif::TransportProtocol::RTSP;
    return pending;
}

/// A pending camera whose profiles are blue, and which does not answer until told to; "/other" is red.
struct StalledPendingCamera {
    StalledPendingCamera() { device.Stall({"GetSystemDateAndTime"}); }

    RtspServer server{nlohmann::json::array({{{"path", "/jpeg"}, {"color", "blue"}},
                                             {{"path", "/main"}, {"color", "blue"}},
                                             {{"path", "/other"}, {"color", "red"}}})};
    SimulatedDevice device{{{"variant", "media"},
                            {"ptz", "none"},
                            {"stream_uri", "rtsp://{host}:" + std::to_string(server.Port()) + "/{profile}"}}};
    std::shared_ptr<NVTInfo> record = PendingAt(device);
};

TEST(CameraView, StartsAPendingOnvifCameraOnceItsSetUpIsDone) {
    StalledPendingCamera pending;
    ViewDriver ui;
    ui.Show(pending.record);
    ASSERT_TRUE(ui.WaitForText("Gate is waiting for ONVIF setup."));
    ASSERT_TRUE(pending.device.WaitForRequest("GetSystemDateAndTime"));

    pending.device.Behave();
    ASSERT_TRUE(ui.WaitForPicture("blue"));
    EXPECT_FALSE(Await(IPCameraUtility::GetDeviceDictionary())->Find(pending.record->gID)->bONVIFInfoPending);
}

TEST(CameraView, APendingOnvifCameraStartsInEveryCellThatWaitedForItsSetUp) {
    StalledPendingCamera pending;
    ViewDriver ui(2);
    ui.Show(pending.record, "main", 0);
    ui.Show(pending.record, "main", 1);
    ASSERT_TRUE(pending.device.WaitForRequest("GetSystemDateAndTime"));

    // The cell whose view began the set-up is given another camera; the other cell still waits for this one.
    ui.Show(CameraAt(pending.server.Url("/other"), "Other"), {}, 0);
    ASSERT_TRUE(ui.WaitForPicture("red", 0));
    pending.device.Behave();
    EXPECT_TRUE(ui.WaitForPicture("blue", 1));
}

TEST(CameraView, SaysWhyAPendingOnvifCameraCouldNotBeSetUp) {
    SimulatedDevice device;
    const auto pending = PendingAt(device);
    device.Refuse({"GetDeviceInformation"});
    device.Refuse({"GetScopes"});
    ViewDriver ui;
    ui.Show(pending);
    ASSERT_TRUE(ui.WaitForText("ONVIF setup error: Unable to get device information."));
    EXPECT_FALSE(ui.View().decoder());
    EXPECT_TRUE(pending->bONVIFInfoPending);
}

TEST(CameraView, APendingOnvifCameraWhoseAccountMayNotMakeTheOptionalRequestsStillPlays) {
    for (const char* sRefusal : {"fault", "http"}) {
        SCOPED_TRACE(sRefusal);
        LogInRefusals::ForgetAll();  // each case is another camera, though on the same host with the same account
        const RtspServer server{
            nlohmann::json::array({{{"path", "/main"}, {"color", "blue"}}, {{"path", "/jpeg"}, {"color", "blue"}}})};
        SimulatedDevice device{{{"variant", "media2"},
                                {"rights", "user"},
                                {"rights_refusal", sRefusal},
                                {"stream_uri", "rtsp://{host}:" + std::to_string(server.Port()) + "/{profile}"}}};
        const auto pending = PendingAt(device);
        // The view stays open until the PTZ head has been looked for: closed sooner, it asks no more.
        const auto watch = [&](const QString& sProfileToken, const char* sThen = nullptr) {
            ViewDriver ui;
            ui.Show(pending, sProfileToken);
            return ui.WaitForPicture("blue") && (!sThen || device.WaitForRequest(sThen));
        };
        ASSERT_TRUE(watch({}));  // the set-up chooses the profile
        EXPECT_FALSE(pending->bONVIFInfoPending);
        EXPECT_FALSE(device.Requests("GetStreamUri").empty());
        const auto requests = device.Requests();
        EXPECT_GE(std::ranges::count(requests, QString(sRefusal), &DeviceRequest::sUnauthorized), 3);

        // A new process, with the file that keeps the count and the acceptances, and then without it (set aside as
        // damaged, or from another profile): what a NotAuthorized means is asked anew.
        for (const bool bStored : {true, false}) {
            SCOPED_TRACE(bStored ? "stored" : "no file");
            if (!bStored) QFile::remove(Folders::Config() + "/log-in-refusals.json");
            CountRefusalsAsANewProcess();
            device.ClearRequests();
            ASSERT_TRUE(watch("main", "ptz.GetPresets"));
            RunFor(1s);
            EXPECT_FALSE(device.Requests().empty());
            EXPECT_EQ(StoredRefusals(), "{}");
            EXPECT_EQ(RefusalsOf(CredentialRefusals::LogInOf(*pending).account), 0);
        }
        EXPECT_THAT(device.Complaints(), testing::IsEmpty());
    }
}

TEST(CameraView, APendingOnvifCameraThatRefusesEveryRequestSaysSoAndIsNotAskedAgain) {
    SimulatedDevice device;
    const auto pending = PendingAt(device);
    pending->sPassword = "wrong";
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    for (const bool bRestart : {false, false, true}) {
        if (bRestart) CountRefusalsAsANewProcess();
        ViewDriver ui;
        ui.Show(pending);
        ASSERT_TRUE(ui.WaitForText(sRefused));
        EXPECT_EQ(ui.View().State()->sTip(), sRefused);
        EXPECT_TRUE(pending->bONVIFInfoPending);
    }
    const auto requests = device.Requests();
    EXPECT_LE(std::ranges::count_if(requests, [](const DeviceRequest& r) { return !r.sDenial.isEmpty(); }),
              LogInRefusals::kMax);
}

TEST(CameraView, AsksForTheProfileAndRemembersItOutsideAWall) {
    for (const bool bMedia2 : {false, true}) {
        OnvifCamera onvif(bMedia2 ? "media2" : "media");
        ONVIFDevice& device = *onvif.record->onvifDevice;
        device.profileSingleView = std::nullopt;
        device.mediaProfileSingleView = std::nullopt;
        ViewDriver ui(bMedia2 ? 1 : 3);

        ui.Show(onvif.record);
        ui.Find("btMediaProfileCancel");
        EXPECT_FALSE(ui.IsShown("btMore")) << "the choice covers the cell's own buttons";
        ui.Click("btMediaProfileCancel");
        ASSERT_TRUE(ui.WaitForText("Unable to obtain the media profile."));
        EXPECT_TRUE(ui.Host().saved.empty());

        ui.View().btRefresh_Click();
        const QString sPicker = bMedia2 ? "cbMedia2Profiles" : "cbMediaProfiles";
        ui.Pick(sPicker, ui.Find(sPicker)->property("model").toStringList().filter("640x360").value(0));
        ui.Screenshot(sPicker);
        ui.Click("btMediaProfileOK");
        ASSERT_TRUE(ui.WaitForPicture("green"));
        EXPECT_EQ(ui.Host().saved.at(0).sProfileToken, "sub");
        EXPECT_EQ(device.sSingleViewProfileToken(), bMedia2 ? "sub" : "");
    }
}

TEST(CameraView, AsksAgainForAnAddressThatTheCameraDidNotGive) {
    OnvifCamera onvif;
    SetTimeScale(0.2);
    ViewDriver ui;
    onvif.device.HangUp({"GetStreamUri"});
    ui.Show(onvif.record, "main");
    ASSERT_TRUE(ui.WaitForText("Unable to obtain a streaming URL."));
    onvif.device.Behave();
    EXPECT_TRUE(ui.WaitForPicture("red"));
}

TEST(CameraView, AnMjpegCameraThatFallsSilentOrFailsIsReopened) {
    MjpegServer server;
    SetTimeScale(0.2);
    ViewDriver ui;
    ui.Show(CameraAt(server.Url()));
    ASSERT_TRUE(ui.WaitForPicture("red"));

    server.Set({{"stalled", true}});
    ASSERT_TRUE(WaitFor([&] { return ui.IsShown("gWait") && server.Requests().size() > 1; }));
    server.Set({{"stalled", false}, {"colour", "blue"}});
    ASSERT_TRUE(ui.WaitForPicture("blue"));

    server.BreakOff();
    ASSERT_TRUE(ui.WaitForText("MJPEG error: "));
    server.Set({{"colour", "lime"}});
    EXPECT_TRUE(ui.WaitForPicture("green"));
}

/// The parameter is `bUseOpenSouce`.
class EitherDecoder : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(CameraView, EitherDecoder, testing::Bool());

TEST_P(EitherDecoder, ACameraThatIsOffOrGoesOffComesBack) {
    RtspServer server(nlohmann::json{{"color", "red"}});
    server.Stop();
    SetTimeScale(0.2);
    ViewDriver ui;
    ui.View().SetUseOpenSouce(GetParam());
    ui.Show(CameraAt(server.Url()));
    ASSERT_TRUE(ui.WaitForText("Error in communication with the device"));
    ui.Screenshot("off");
    server.Restart();
    ASSERT_TRUE(ui.WaitForPicture("red"));

    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return ui.IsShown("gWait"); }));
    server.Restart({{"color", "blue"}});
    EXPECT_TRUE(ui.WaitForPicture("blue"));
}

TEST_P(EitherDecoder, LeavesAThumbnailAfterMoreThanAGlance) {
    RtspServer server({{"codec", GetParam() ? "h265" : "h264"}, {"color", "blue"}, {"width", 640}, {"height", 360}});
    const auto camera = CameraAt(server.Url());
    ViewDriver ui;
    const auto watch = [&](double dTimeScale) {
        SetTimeScale(1);
        ui.View().SetUseOpenSouce(GetParam());
        ui.Show(camera);
        ASSERT_TRUE(ui.WaitForPicture("blue"));
        SetTimeScale(dTimeScale);
        ui.View().UserControlDeviceView_Unloaded();
        SetTimeScale(1);
        Leave(ui);
    };
    watch(100);
    EXPECT_TRUE(ThumbnailOf(*camera).isEmpty());

    watch(0.01);
    const QImage thumbnail(ThumbnailOf(*camera));
    ASSERT_EQ(thumbnail.width(), 600);
    EXPECT_EQ(ColorName(thumbnail.pixelColor(300, 150)), "blue");
    EXPECT_TRUE(QDir(Folders::Cache()).entryList({"*.mp4"}).isEmpty());
    EXPECT_TRUE(WaitFor([&] { return server.Count("TEARDOWN") == 2; }));
}

TEST(CameraView, TheThumbnailOfALookIsNotKeptForACameraEditedToTakeItsPicturesElsewhere) {
    const ListedCamera camera;
    ViewDriver ui;
    for (const bool bMoved : {true, false}) {
        SCOPED_TRACE(bMoved ? "moved" : "kept");
        Snapshot::CleanSnapshotFiles(camera.record->sID());
        ASSERT_TRUE(camera.ShowIn(ui));
        SetTimeScale(0.01);
        ui.View().UserControlDeviceView_Unloaded();
        SetTimeScale(1);
        if (bMoved) camera.MoveElsewhere();
        Leave(ui);
        EXPECT_NE(camera.HasThumbnail(), bMoved);
    }
}

TEST(CameraView, QuittingDoesNotWaitForTheThumbnail) {
    RtspServer server(nlohmann::json{{"color", "blue"}});
    const auto camera = CameraAt(server.Url());
    ViewDriver ui;
    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture("blue"));
    const auto decoder = ui.View().decoder();
    SetTimeScale(0.01);
    ui.View().UserControlDeviceView_Unloaded();
    SetTimeScale(1000);
    ASSERT_TRUE(WaitFor([&] { return decoder->eRecordingState == RecordingState::Recording; }));

    LifeCycle::BeginQuitting();
    Await(PendingWork::AllDoneAsync());
    EXPECT_TRUE(WaitFor([&] { return server.Count("TEARDOWN") == 1; }));
    EXPECT_TRUE(QDir(Folders::Cache()).entryList({"*.mp4"}).isEmpty());
}

TEST(CameraView, OpeningAndLeavingFiftyTimesLeavesNothingBehind) {
    RtspServer rtsp(nlohmann::json{{"audio", "pcmu"}, {"gop", 2}});
    MjpegServer mjpeg;
    const std::shared_ptr<NVTInfo> cameras[] = {CameraAt(rtsp.Url()), CameraAt(mjpeg.Url())};
    ViewDriver ui;
    std::vector<std::weak_ptr<const void>> made;
    const auto visit = [&](int i) {
        ui.View().SetUseOpenSouce(i % 4 == 2);
        ui.Show(cameras[i % 2]);
        const ViewState& state = *ui.View().State();
        ASSERT_TRUE(WaitFor([&] { return state.img && state.img->ShownCount() > 0; }));
        made.insert(made.end(), {ui.View().shared_from_this(), state.shared_from_this(), state.decoder, state.img,
                                 state.mpeVideo, state.mpeAudio});
        ui.Reopen();
    };
    // Pooled workers come and go, and so does the descriptor of each one's event loop.
    const auto resources = [] {
        qsizetype iCount = QDir("/proc/self/fd").entryList(QDir::System | QDir::Files).size();
        for (const auto& sTask : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name("/proc/self/task/" + sTask + "/comm");
            iCount += name.open(QIODevice::ReadOnly) && name.readAll().contains("pooled") ? -1 : 1;
        }
        return iCount;
    };
    const auto settle = [&] {
        Await(PendingWork::AllDoneAsync());
        return WaitFor([&] { return std::ranges::all_of(made, &std::weak_ptr<const void>::expired); });
    };

    for (int i = 0; i < 4; ++i) visit(i);
    ASSERT_TRUE(settle());
    const auto iBefore = resources();
    for (int i = 0; i < 50; ++i) visit(i);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(WaitFor([&] { return resources() <= iBefore; })) << resources() << " after " << iBefore;
}

}  // namespace
