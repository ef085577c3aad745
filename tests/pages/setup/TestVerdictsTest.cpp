// What the add/edit page's test and its opening of a stored camera say when the camera will not play: a refused
// password in the words of the camera's view, and what the last transport met.

#include <QElapsedTimer>
#include <functional>
#include <optional>

#include <QElapsedTimer>

#include "Adding.h"
#include "app/Pages.h"
#include "cameras/setup/DeviceSetup.h"
#include "core/Strings.h"
#include "core/Text.h"
#include "onvif/soap/ONVIFClient.h"
#include "pages/setup/edit/ONVIFSetup.h"
#include "platform/logins/LogInRefusals.h"
#include "support/MjpegServer.h"
#include "support/ScriptedRtsp.h"
#include "support/SetUpCamera.h"

namespace {

QString RefusedText() {
    return XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
}

/// Opens the page that adds an RTSP camera, filled in for `camera` with the user "admin".
void FillInRTSP(AppDriver& app, const ScriptedRtsp& camera, const QString& sPassword, const QString& sTransport) {
    app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = NVTType::RTSP});
    app.Type("tbAddress", camera.Url().toString());
    app.Type("tbUserName", "admin");
    app.Type("pbPassword", sPassword);
    app.Pick("listPickerTransportProtocol", sTransport);
}

}  // namespace

TEST(Testing, ARefusedRTSPPasswordIsToldAsTheViewTellsItOnTheTransportChosen) {
    StrictCamera camera("secret");
    AppDriver app;
    // The tunnel's HTTP server refuses them first.
    for (const QString& sTransport : {QString("HTTP"), QString("TCP"), QString("UDP")}) {
        SCOPED_TRACE(sTransport.toStdString());
        FillInRTSP(app, camera, "wrong-" + sTransport, sTransport);  // an account of its own, with all its tries
        const int iRefused = camera.RefusedLogIns();
        app.Click("buttonTest");
        EXPECT_EQ(app.TakeMessage(), RefusedText());
        const int iConnections = camera.Connections();
        RunFor(300ms);
        EXPECT_EQ(camera.Connections(), iConnections) << "another transport was tried";
        EXPECT_FALSE(app.IsShown("spProgress"));
        EXPECT_EQ(app.Text("listPickerTransportProtocol"), sTransport);
        EXPECT_EQ(camera.RefusedLogIns() - iRefused, 1) << "a mistyped password is sent once";
    }
}

TEST(Testing, ASlowRefusalIsWaitedForAndToldAsRefused) {
    // The camera takes 11 s or 20 s over a wrong password, longer than a test waits for a picture.
    SetTimeScale(0.1);
    AppDriver app;
    for (const double fDelay : {1.1, 2.0}) {
        SCOPED_TRACE(fDelay);
        StrictCamera camera("secret", {{"login_delay", fDelay}});
        FillInRTSP(app, camera, "wrong", "TCP");
        app.Click("buttonTest");
        EXPECT_EQ(app.TakeMessage(), RefusedText());
        EXPECT_EQ(camera.RefusedLogIns(), 1);
        EXPECT_EQ(app.Text("listPickerTransportProtocol"), "TCP");
        LogInRefusals::ForgetAll();
    }
}

TEST(Testing, AnRTSPAccountHeldBackForLogInsWithoutAVerdictIsToldAtOnceOnTheTransportChosen) {
    // The right password, but the camera gave no verdict on its last log-ins: the count holds it back for a while,
    // whatever the transport, and another transport would be held back the same way.
    StrictCamera camera("secret");
    const auto login = LogInRefusals::LogInOf(camera.Url(), "admin", "secret");
    for (int i = 0; i < LogInRefusals::kMax; ++i) LogInRefusals::Attempt::Begin(login).Unanswered();
    ASSERT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::Unanswered);
    AppDriver app;
    FillInRTSP(app, camera, "secret", "TCP");
    app.Click("buttonTest");
    EXPECT_EQ(app.TakeMessage(), XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_"));
    EXPECT_EQ(app.Text("listPickerTransportProtocol"), "TCP") << "another transport was tried";
    EXPECT_FALSE(app.IsShown("spProgress"));
    EXPECT_EQ(camera.LogIns(), 0);
}

TEST(Testing, AnHTTPCameraHeldBackForLogInsWithoutAVerdictIsToldAsTheViewTellsIt) {
    MjpegServer camera({{"authentication", "digest"}});
    const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword);
    for (int i = 0; i < LogInRefusals::kMax; ++i) LogInRefusals::Attempt::Begin(login).Unanswered();
    ASSERT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::Unanswered);
    AppDriver app;
    app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = NVTType::MJPEG});
    app.Type("tbAddress", camera.Url().toString());
    app.Type("tbUserName", MjpegServer::kUser);
    app.Type("pbPassword", MjpegServer::kPassword);
    app.Click("buttonTest");
    EXPECT_EQ(app.TakeMessage(), XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_"));
    EXPECT_EQ(camera.Refusals(), 0);
}

TEST(Testing, ARefusedPasswordOfAnHTTPCameraIsToldAsTheViewTellsIt) {
    MjpegServer camera({{"authentication", "digest"}});
    AppDriver app;
    const std::pair<NVTType, QString> kinds[] = {{NVTType::MJPEG, camera.Url().toString()},
                                                 {NVTType::QUARNEL, camera.Url().authority()}};
    for (const auto& [type, sAddress] : kinds) {
        SCOPED_TRACE(sAddress.toStdString());
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = type});
        app.Type("tbAddress", sAddress);
        app.Type("tbUserName", MjpegServer::kUser);
        app.Type("pbPassword", "wrong-" + ToString(type));
        const int iRefused = camera.Refusals();
        app.Click("buttonTest");
        EXPECT_EQ(app.TakeMessage(), RefusedText());
        EXPECT_LE(camera.Refusals() - iRefused, LogInRefusals::kMax);
    }
}

TEST(Testing, AnONVIFCameraRefusingThePasswordForItsStreamAddressOrItsStreamSaysSo) {
    // The device takes the password, and its stream another one.
    ColouredCamera camera("red");
    RtspServer stream(nlohmann::json{{"color", "blue"}},
                      {{"user", SimulatedDevice::kUser.toStdString()}, {"password", "other"}});
    SimulatedDevice device({{"stream_uri", "rtsp://{host}:" + std::to_string(stream.Port()) + "/stream"}});
    AppDriver app;
    app.Open(PageId::AddEditDevice, AddEditParameters{});
    EXPECT_THAT(SetUpAt(app, device.Address()), Says(RefusedText()));
    EXPECT_EQ(app.Text("listPickerTransportProtocol"), "HTTP");

    app.Open(PageId::AddEditDevice, AddEditParameters{});
    EXPECT_THAT(SetUpAt(app, camera.device.Address()), Says("Congratulations!"));
    app.Type("pbPassword", "wrong");
    const int iRefused = camera.device.Count().iRefused;
    app.Click("buttonTest");
    EXPECT_EQ(app.TakeMessage(), RefusedText());
    EXPECT_EQ(app.Text("listPickerTransportProtocol"), "HTTP");
    // The stream address is asked once; the question whether the account only lacks the right counts too.
    EXPECT_LE(camera.device.Count().iRefused - iRefused, 2);
}

TEST(Editing, AnONVIFCameraWhosePasswordIsRefusedOrHeldBackSaysSoAndCanBePutRight) {
    // The main page, where the app starts, would ask the camera for a picture of its own, and count.
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    for (const bool bHeldBack : {false, true}) {
        SCOPED_TRACE(bHeldBack ? "held back" : "refused");
        ColouredCamera camera("red");
        const auto stored = SetUpCamera(camera.device);
        stored->sPassword = bHeldBack ? "changed on the device" : "wrong";
        if (bHeldBack) {
            LogInRefusals::AddUpTo(
                LogInRefusals::LogInOf(QUrl("http://" + stored->sAddress), stored->sUserName, stored->sPassword),
                LogInRefusals::kMax);
        }
        ListCameras({stored});
        AppDriver app;
        OpenForEditing(app, *stored);
        EXPECT_EQ(app.TakeMessage(), RefusedText());
        RunFor(300ms);
        EXPECT_FALSE(Utility::IsPopupOpen()) << "one message";
        EXPECT_EQ(camera.device.Count().iRefused, bHeldBack ? 0 : 2) << "nothing more is asked with it";
        EXPECT_EQ(camera.device.Count("GetStreamUri").iRequests, 0);

        app.Type("pbPassword", SimulatedDevice::kPassword);
        app.Click("buttonTest");
        EXPECT_TRUE(TestShows(app, "red"));
        EXPECT_EQ(Save(app)->sPassword, SimulatedDevice::kPassword);
    }
}

TEST(Testing, TheLastTransportsFailureSaysWhatItMet) {
    SetTimeScale(0.1);
    ScriptedRtsp silent(ScriptedRtsp::Silent());
    // A path with no stream behind it, through the tunnel as well.
    ScriptedRtsp pathless({{"GET", Always("HTTP/1.0 200 OK\r\n\r\n")},
                           {"DESCRIBE", Always("RTSP/1.0 404 Not Found\r\nCSeq: {cseq}\r\n\r\n")}});
    // One that leaves the CSeq out of its refusal.
    ScriptedRtsp unnumbered(
        {{"GET", Always("HTTP/1.0 200 OK\r\n\r\n")}, {"DESCRIBE", Always("RTSP/1.0 404 Not Found\r\n\r\n")}});
    AppDriver app;
    const std::pair<QString, const char*> cameras[] = {
        {"rtsp://127.0.0.1:9/live", "Connection refused"},
        {silent.Url().toString(), "No video data have been received."},
        {pathless.Url().toString(), "The device refused DESCRIBE: 404 Not Found"},
        {unnumbered.Url().toString(), "The device refused DESCRIBE: 404 Not Found"},
    };
    for (const auto& [sAddress, sMet] : cameras) {
        SCOPED_TRACE(sAddress.toStdString());
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = NVTType::RTSP});
        app.Type("tbAddress", sAddress);
        app.Click("buttonTest");
        const QString sMessage = app.TakeMessage();
        EXPECT_TRUE(sMessage.startsWith("Sorry, video streaming failed.")) << qPrintable(sMessage);
        EXPECT_THAT(sMessage, Says(sMet));
        EXPECT_EQ(app.Text("listPickerTransportProtocol"), "TCP");
    }
}

/// An ONVIF camera that has gone away, answers every request with a page of its web server, as an error or as if all
/// were well, or takes the connection and never says a word, with what a user is to be told that it met.
struct Unanswering {
    const char* sName;
    std::function<void(std::optional<SimulatedDevice>&)> make;
    std::function<QString()> met;
};

const Unanswering kUnanswering[] = {
    {"down", [](std::optional<SimulatedDevice>& device) { device.reset(); },
     [] { return XRUtils::GetString("the_device_refused_the_connection_"); }},
    {"404",
     [](std::optional<SimulatedDevice>& device) {
         device->Answer({"*"}, "<html><body><h1>404 Not Found</h1></body></html>", 404);
     },
     [] { return XRUtils::GetString("the_device_answered_").arg("404 Not Found"); }},
    {"web page",
     [](std::optional<SimulatedDevice>& device) { device->Answer({"*"}, "<html><body>Welcome</body></html>"); },
     [] { return XRUtils::GetString("the_device_answered_but_not_in_onvif_").arg("200 OK"); }},
    {"silent", [](std::optional<SimulatedDevice>& device) { device->Stall({"*"}); },
     [] { return XRUtils::GetString("the_device_gave_no_answer_within_").arg(ONVIFSetup::kAskingTimeout.count()); }},
};

/// The main page's tile asks for its snapshot meanwhile.
int ONVIFRequests(SimulatedDevice& device) {
    return device.Count().iRequests - device.Count("Snapshot").iRequests;
}

TEST(Editing, AnONVIFCameraThatIsDownOrGivesNoONVIFAnswerSaysWhatItMetAndBlamesNoProfile) {
    SetTimeScale(0.1);
    for (const Unanswering& camera : kUnanswering) {
        SCOPED_TRACE(camera.sName);
        std::optional<SimulatedDevice> device(std::in_place);
        const auto stored = SetUpCamera(*device);
        ListCameras({stored});
        camera.make(device);
        AppDriver app;
        OpenForEditing(app, *stored);
        const QString sOpened = app.TakeMessage();
        EXPECT_TRUE(sOpened.startsWith("Unable to retrieve profiles.")) << qPrintable(sOpened);
        EXPECT_THAT(sOpened, Says(camera.met()));
        if (device) {
            // The clock of a silent device is all that it is asked: the rest would wait as long. Nor are the
            // profiles asked again of one that gave no ONVIF answer: it would give the same.
            EXPECT_EQ(ONVIFRequests(*device), camera.sName == std::string("silent") ? 1 : 2);
            device->ClearRequests();
        }

        app.Click("buttonTest");
        const QString sTested = app.TakeMessage();
        EXPECT_TRUE(sTested.startsWith(
            XRUtils::GetString("unable_to_retrieve_the_streaming_url_from_the_onvif_device_at_").arg(stored->sAddress)))
            << qPrintable(sTested);
        EXPECT_THAT(sTested, Says(camera.met()));
        EXPECT_FALSE(sTested.contains("profile"));
        if (device) EXPECT_EQ(ONVIFRequests(*device), camera.sName == std::string("silent") ? 1 : 2);
        EXPECT_FALSE(app.IsShown("spProgress"));
    }
}

TEST(SettingUp, AnONVIFCameraThatIsDownOrGivesNoONVIFAnswerSaysWhatItMet) {
    SetTimeScale(0.1);
    for (const Unanswering& camera : kUnanswering) {
        SCOPED_TRACE(camera.sName);
        std::optional<SimulatedDevice> device(std::in_place);
        const QString sAddress = device->Address();
        camera.make(device);
        AppDriver app;
        app.Open(PageId::AddEditDevice, AddEditParameters{});
        const QString sMessage = SetUpAt(app, sAddress);
        if (camera.sName == std::string("silent")) {
            EXPECT_TRUE(sMessage.startsWith(XRUtils::GetString("unable_to_get_a_response_from_the_onvif_device_")));
            // Set Up keeps the long time of its own requests.
            EXPECT_THAT(
                sMessage,
                Says(XRUtils::GetString("the_device_gave_no_answer_within_")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(onvif::ONVIFClient::kTimeout).count())));
            EXPECT_EQ(device->Count().iRequests, 1) << "asked more after the clock met silence";
        } else {
            EXPECT_TRUE(sMessage.startsWith("Unable to get device information.")) << qPrintable(sMessage);
            EXPECT_THAT(sMessage, Says(camera.met()));
        }
    }
}

TEST(Testing, AnONVIFCameraWhoseServicesGoSilentAfterItsClockIsGivenUpWithinALogInsTime) {
    SetTimeScale(0.1);
    SimulatedDevice device;
    const auto stored = SetUpCamera(device);
    ListCameras({stored});
    device.Delay({"GetSystemDateAndTime"}, 1ms);  // the oldest rule counts: the clock still answers
    device.Stall({.sOperation = "*", .bAnonymousToo = true});
    const QString sMet =
        XRUtils::GetString("the_device_gave_no_answer_within_")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(LogInRefusals::kLogInTimeout).count());
    AppDriver app;
    // A request with the password has a log-in's time; nothing asked beside it, without the password, may keep the
    // user waiting longer.
    QElapsedTimer asking;
    asking.start();
    OpenForEditing(app, *stored);
    EXPECT_THAT(app.TakeMessage(), Says(sMet));
    EXPECT_LT(asking.elapsed(), Scaled(onvif::ONVIFClient::kTimeout).count());
    asking.restart();
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), Says(sMet));
    EXPECT_LT(asking.elapsed(), Scaled(onvif::ONVIFClient::kTimeout).count());
    device.Behave();
}

TEST(Editing, AnONVIFCameraSilentToItsPasswordAfterTellingItsClockEndsWithinTheBound) {
    // The clock is slow to come, and then no request with the password is answered. Opening the camera and its test
    // each end within their bound all the same, the clock's answer included.
    SetTimeScale(0.5);
    SimulatedDevice device;
    const auto stored = SetUpCamera(device);
    ListCameras({stored});
    device.Delay({"GetSystemDateAndTime"}, 3s);
    device.Stall({.sOperation = "*", .bWithCredentials = true});
    const QString sMet = XRUtils::GetString("the_device_gave_no_answer_within_").arg(ONVIFSetup::kAskingLimit.count());
    AppDriver app;
    const auto ended = [&](std::size_t iClock) {
        // From the moment the clock is asked, which is after the bound began.
        EXPECT_TRUE(device.WaitForRequest("GetSystemDateAndTime", iClock));
        QElapsedTimer asking;
        asking.start();
        const QString sMessage = app.TakeMessage();
        EXPECT_LT(asking.elapsed(), (Scaled(ONVIFSetup::kAskingLimit) + 1500ms).count()) << qPrintable(sMessage);
        EXPECT_FALSE(app.IsShown("spProgress"));
        return sMessage;
    };

    OpenForEditing(app, *stored);
    const QString sOpened = ended(1);
    EXPECT_TRUE(sOpened.startsWith("Unable to retrieve profiles.")) << qPrintable(sOpened);
    EXPECT_THAT(sOpened, Says(sMet));

    app.Click("buttonTest");
    const QString sTested = ended(2);
    EXPECT_TRUE(sTested.startsWith(
        XRUtils::GetString("unable_to_retrieve_the_streaming_url_from_the_onvif_device_at_").arg(stored->sAddress)))
        << qPrintable(sTested);
    EXPECT_THAT(sTested, Says(sMet));
    device.Behave();
}

TEST(Testing, ADoorControllerSilentToItsPasswordAfterTellingItsClockEndsWithinTheBound) {
    SetTimeScale(0.5);
    SimulatedDevice controller({{"variant", "door-controller"}});
    AppDriver app;
    OpenFromHub(app, "btONVIF");
    app.Type("tbAddress", controller.Address());
    EnterCredentials(app);
    // Its clock still answers; of the lists, which need the password, these do not.
    const std::pair<QString, QString> silent[] = {{"*", "Retrieving access points failed."},
                                                  {"GetDoorInfoList", "Retrieving door information failed."}};
    for (const auto& [sOperation, sFailed] : silent) {
        SCOPED_TRACE(sOperation.toStdString());
        // A failed test leaves the device to be set up again.
        app.Click("abbSetup");
        ASSERT_TRUE(WaitFor([&] { return app.Find("buttonTest")->property("enabled").toBool(); }));
        controller.Stall({.sOperation = sOperation, .bWithCredentials = true});
        // The Test starts within the click, and its time is over once its message is shown: neither reaching the
        // button nor closing the message counts.
        app.Click("buttonTest");
        QElapsedTimer asking;
        asking.start();
        app.Find("messageDialog/tbDialogMessage");
        const auto asked = std::chrono::milliseconds(asking.elapsed());
        const QString sMessage = app.TakeMessage();
        EXPECT_LT(asked, Scaled(ONVIFSetup::kAskingLimit) + 1500ms) << qPrintable(sMessage);
        EXPECT_TRUE(sMessage.startsWith(sFailed)) << qPrintable(sMessage);
        EXPECT_THAT(sMessage, Says(ONVIFSetup::NoAnswerWithinLimit()));
        EXPECT_FALSE(app.IsShown("spProgress"));
        controller.Behave();
    }
    EXPECT_EQ(controller.Count("GetAccessPointInfoList").iRequests, 2);
    EXPECT_EQ(controller.Count("GetDoorInfoList").iRequests, 1);
}
