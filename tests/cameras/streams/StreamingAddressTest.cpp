#include "cameras/streams/StreamingAddress.h"

#include "cameras/streams/StreamChoice.h"
#include "core/Log.h"
#include "platform/Folders.h"
#include "support/ExpectedReports.h"
#include "support/SetUpCamera.h"

using namespace IPCameraUtility;
using testing::IsEmpty;

namespace {

QString AddressOf(const std::shared_ptr<NVTInfo>& camera, const QString& sProfileToken) {
    return Await(GetStreamingURL(camera, sProfileToken, "test"));
}

TEST(StreamingAddress, IsAskedOnceForEachProfileAndTransport) {
    SimulatedDevice device({{"reported_address", "10.9.8.7:8000"}, {"stream_uri", "rtsp://{host}:{port}/{profile}"}});
    const auto camera = SetUpCamera(device);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(AddressOf(camera, "main"), "rtsp://" + device.Address() + "/main");
    EXPECT_EQ(device.Operations(), (QStringList{"GetSystemDateAndTime", "GetStreamUri"}));

    camera->transportProtocol = onvif::TransportProtocol::RTSP;
    EXPECT_EQ(AddressOf(camera, "main"), "rtsp://127.0.0.1:8000/main");
    EXPECT_EQ(AddressOf(camera, "sub"), "rtsp://127.0.0.1:8000/sub");
    const auto request = device.Requests().back();
    EXPECT_EQ(request.Argument("StreamSetup/Stream"), "RTP-Unicast");
    EXPECT_EQ(request.Argument("StreamSetup/Transport/Protocol"), "RTSP");
    EXPECT_THAT(device.Complaints(), IsEmpty());
}

TEST(StreamingAddress, Media2FallsBackToMediaAndFailuresAreNotKept) {
    SimulatedDevice device({{"variant", "media2"}});
    const auto camera = SetUpCamera(device);
    EXPECT_EQ(AddressOf(camera, "main"), "rtsp://127.0.0.1:554/main");
    EXPECT_EQ(device.Requests("media2.GetStreamUri").at(0).Argument("Protocol"), "RtspOverHttp");
    EXPECT_THAT(device.Requests("media.GetStreamUri"), IsEmpty());

    device.Refuse({"media2.GetStreamUri"});
    device.Refuse({"media.GetStreamUri", 1});
    EXPECT_EQ(AddressOf(camera, "sub"), "");
    EXPECT_EQ(camera->onvifDevice->sError, "No streaming URI");
    EXPECT_EQ(AddressOf(camera, "sub"), "rtsp://127.0.0.1:554/sub");
    EXPECT_EQ(camera->onvifDevice->sError, "");
}

TEST(StreamingAddress, PasswordInItIsNeitherStoredNorLogged) {
    SimulatedDevice device({{"variant", "media2"}, {"stream_uri", "rtsp://viewer:opensesame@{host}/{profile}"}});
    const auto camera = SetUpCamera(device);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(AddressOf(camera, "main"), "rtsp://viewer:opensesame@127.0.0.1/main");
    EXPECT_EQ(device.Requests("GetStreamUri").size(), 1u);

    QFile settings(Folders::Config() + "/settings.json");
    ASSERT_TRUE(settings.open(QFile::ReadOnly));
    const QString sStored = settings.readAll();
    EXPECT_TRUE(sStored.contains(camera->sID() + "_main_HTTP_streaming_url"));
    EXPECT_FALSE(sStored.contains("opensesame"));
    EXPECT_FALSE(PCLUtility::GetLog().contains("opensesame"));
}

TEST(StreamingAddress, IsRefusedWithoutAProfileOrASetUp) {
    const ExpectedReports reports({"profile is null in  GetStreamingURL().  from caller:test", "ONVIF setup pending"});
    SimulatedDevice device;
    const auto camera = SetUpCamera(device);
    EXPECT_EQ(AddressOf(camera, ""), "");
    camera->bONVIFInfoPending = true;
    EXPECT_EQ(AddressOf(camera, "main"), "");
    EXPECT_EQ(reports.Count(), 2);
    EXPECT_THAT(device.Requests(), IsEmpty());
}

TEST(StreamingAddress, TellsWhatTheDeviceMetOnlyAfterTheAskingThatMetIt) {
    const ExpectedReports reports({"profile is null in  GetStreamingURL().  from caller:test", "ONVIF setup pending"});
    SimulatedDevice device;
    const auto camera = SetUpCamera(device);
    const QString sMain = AddressOf(camera, "main");
    ASSERT_FALSE(sMain.isEmpty());
    device.Answer({"*"}, "<html><body><h1>404 Not Found</h1></body></html>", 404);
    EXPECT_EQ(AddressOf(camera, "sub"), "");
    ASSERT_TRUE(camera->onvifDevice->sUnanswered.contains("404 Not Found"))
        << qPrintable(camera->onvifDevice->sUnanswered);

    // A kept address, no profile and a pending set-up ask nothing, so nothing was met.
    EXPECT_EQ(AddressOf(camera, "main"), sMain);
    EXPECT_EQ(camera->onvifDevice->sUnanswered, "");
    for (const bool bPending : {false, true}) {
        EXPECT_EQ(AddressOf(camera, "sub"), "");
        camera->onvifDevice->sUnanswered = "The device refused the connection.";
        camera->bONVIFInfoPending = bPending;
        EXPECT_EQ(AddressOf(camera, bPending ? "main" : ""), "");
        EXPECT_EQ(camera->onvifDevice->sUnanswered, "") << bPending;
    }
    EXPECT_EQ(reports.Count(), 2);
}

TEST(StreamingAddress, AnAnswerAfterTheCallerStoppedWaitingChangesNothingOfItsCamera) {
    SimulatedDevice device;
    const auto camera = SetUpCamera(device);
    camera->onvifDevice->sError = "told before";
    device.Stall({"GetStreamUri"});
    const CancelToken cancel;
    auto asking = GetStreamingURL(camera, "main", "test", cancel);
    ASSERT_TRUE(device.WaitForRequest("GetStreamUri"));
    cancel.Cancel();
    device.Behave();
    EXPECT_EQ(Await(std::move(asking)), "");
    EXPECT_EQ(camera->onvifDevice->sError, "told before");
    EXPECT_EQ(camera->onvifDevice->sUnanswered, "");
}

TEST(StreamChoice, OnvifCameraByPictureSize) {
    for (const auto* sVariant : {"media", "media2"}) {
        SCOPED_TRACE(sVariant);
        SimulatedDevice device({{"variant", sVariant}, {"stream_uri", "rtsp://{host}/{profile}"}});
        const auto camera = SetUpCamera(device);
        EXPECT_EQ(Await(GetH26XURL(camera, 1280 * 720)), "rtsp://127.0.0.1/sub");
        EXPECT_EQ(Await(GetH26XURL(camera, 1600 * 900)), "rtsp://127.0.0.1/main");
        EXPECT_EQ(Await(GetH264URL(camera)), "rtsp://127.0.0.1/main");
        EXPECT_EQ(Await(GetSingleViewURL(camera)), "rtsp://127.0.0.1/main");
        EXPECT_EQ(Await(GetJPEGURL(camera, 1)), "rtsp://127.0.0.1/jpeg");
        EXPECT_EQ(camera->onvifDevice->profileJPEG->token, "jpeg");
    }
}

TEST(StreamChoice, OtherKindsOfCamera) {
    struct Case {
        NVTType kind;
        VideoEncoding encoding;
        QStringList addresses;  // H.26x, H.264, single view, JPEG
        int iReports;
    };
    const Case cases[]{
        {NVTType::LEGACY, VideoEncoding::H264, {"", "", "", ""}, 0},
        {NVTType::ONVIF, VideoEncoding::H264, {"", "", "", ""}, 0},
        {NVTType::RTSP, VideoEncoding::H264, {"a:1", "a:1", "a:1", ""}, 0},
        {NVTType::RTSP, VideoEncoding::JPEG, {"", "", "a:1", "a:1"}, 0},
        {NVTType::MJPEG, VideoEncoding::JPEG, {"", "", "", "a:1"}, 2},
        {NVTType::QUARNEL, VideoEncoding::JPEG, {"", "", "", "http://a:1/mjpeg"}, 3},
        {NVTType{9}, VideoEncoding::JPEG, {"", "", "", ""}, 4},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(ToString(expected.kind).toStdString());
        const ExpectedReports reports;
        const auto camera = std::make_shared<NVTInfo>();
        camera->sAddress = "a:1";
        camera->mvtTye = expected.kind;
        camera->videoEncoding = expected.encoding;
        const QStringList addresses{Await(GetH26XURL(camera, 1)), Await(GetH264URL(camera)),
                                    Await(GetSingleViewURL(camera)), Await(GetJPEGURL(camera, 1))};
        EXPECT_EQ(addresses, expected.addresses);
        EXPECT_EQ(camera->sAddress, "a:1");
        EXPECT_EQ(reports.Count(), expected.iReports);
    }
}

}  // namespace
