// What the add/edit page's test and its opening of a stored camera say when the camera will not play: a refused
// password in the words of the camera's view, and what the last transport met.

#include "Adding.h"
#include "app/Pages.h"
#include "cameras/setup/DeviceSetup.h"
#include "core/Strings.h"
#include "platform/LogInRefusals.h"
#include "support/MjpegServer.h"
#include "support/ScriptedRtsp.h"
#include "support/SetUpCamera.h"

namespace {

QString RefusedText() {
    return XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
}

}  // namespace

TEST(Testing, ARefusedRTSPPasswordIsToldAsTheViewTellsItOnTheTransportChosen) {
    StrictCamera camera("secret");
    AppDriver app;
    // The tunnel's HTTP server refuses them first.
    const std::pair<QString, const char*> transports[] = {{"HTTP", "HTTP"}, {"TCP", "RTSP"}, {"UDP", "RTSP"}};
    for (const auto& [sTransport, sLayer] : transports) {
        SCOPED_TRACE(sTransport.toStdString());
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = NVTType::RTSP});
        app.Type("tbAddress", camera.Url().toString());
        app.Type("tbUserName", "admin");
        app.Type("pbPassword", "wrong-" + sTransport);  // an account of its own, with all its tries
        app.Pick("listPickerTransportProtocol", sTransport);
        const int iRefused = camera.RefusedLogIns();
        app.Click("buttonTest");
        EXPECT_EQ(app.TakeMessage(), XRUtils::GetString("unable_to_authenticate_the_user_for_").arg(sLayer));
        const int iConnections = camera.Connections();
        RunFor(300ms);
        EXPECT_EQ(camera.Connections(), iConnections) << "another transport was tried";
        EXPECT_FALSE(app.IsShown("spProgress"));
        EXPECT_EQ(app.Text("listPickerTransportProtocol"), sTransport);
        EXPECT_LE(camera.RefusedLogIns() - iRefused, LogInRefusals::kMax);
    }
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
    EXPECT_THAT(SetUpAt(app, device.Address()), Says("Unable to authenticate the user for "));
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
            LogInRefusals::Spend(
                LogInRefusals::LogInOf(QUrl("http://" + stored->sAddress), stored->sUserName, stored->sPassword));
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
    AppDriver app;
    const std::pair<QString, const char*> cameras[] = {
        {"rtsp://127.0.0.1:9/live", "Connection refused"},
        {silent.Url().toString(), "No video data have been received."},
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
