// From an empty profile to a live picture, by every way in.

#include "Adding.h"
#include "cameras/snapshots/Snapshot.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/MjpegServer.h"
#include "support/WebServer.h"

namespace {

using nlohmann::json;

json Announced(const std::string& sName, const QString& sAuthority) {
    return {{"name", sName}, {"xaddrs", "http://" + sAuthority.toStdString() + "/onvif/device_service"}};
}

/// Opens the page that adds a phone camera and types the address of the phone's own page; gives host and port.
QString TypePhonesPageAddress(Driver& app, const MjpegServer& phone) {
    const QString sAuthority = phone.Url().authority();
    OpenFromHub(app, "btQuarnel");
    app.Type("tbAddress", "http://" + sAuthority + "/index.html");
    return sAuthority;
}

void ExpectToWatch(Driver& app, const QString& sColor) {
    StayWindowed();
    app.Click("tile0");
    EXPECT_TRUE(Shows(app, sColor));
}

TEST(NewUser, DiscoversSetsUpSavesAndWatchesACamera) {
    FakeDesktop desktop;
    ColouredCamera camera("red", {{"host", "10.77.0.1"}});
    Peer responder("discovery_responder", {{"cameras", {Announced("Front Door", camera.device.Address())}}});
    AppDriver app;

    app.Click("tileAdd");
    ASSERT_TRUE(app.WaitForText("Number of discovered devices: 1"));
    Screenshots(app, "hub");
    app.Click("btAddDiscovered");
    EXPECT_EQ(app.Text("btDevice"), "Name: Front Door");
    Screenshots(app, "discovered");
    app.Click("btDevice");
    EXPECT_EQ(app.Text("tbAddress"), camera.device.Address());
    EXPECT_FALSE(CanSave(app));
    Screenshots(app, "onvif-new");

    EnterCredentials(app);
    app.Click("abbSetup");
    EXPECT_EQ(app.TakeMessage(), "Congratulations!  You have an H.264 encoded video stream.");
    EXPECT_TRUE(TestShows(app, "red"));
    ASSERT_TRUE(app.WaitForText("http://" + camera.device.Address() + '/'));
    Screenshots(app, "onvif-set-up");
    app.Click("abbWANAccess");
    EXPECT_THAT(app.TakeMessage(), Says(QString("(10.77.0.1)'s ONVIF port %1:").arg(camera.device.Port())));
    app.Click("btOpenWebURL");
    EXPECT_THAT(desktop.launched, testing::ElementsAre(QUrl("http://" + camera.device.Address())));

    const auto saved = Save(app);
    EXPECT_EQ(saved->sName, "Front Door");
    EXPECT_EQ(saved->sPassword, SimulatedDevice::kPassword);
    EXPECT_EQ(saved->sModel, "X100");
    EXPECT_FALSE(app.GetShell().RootFrame()->CanGoBack());
    ExpectToWatch(app, "red");
}

TEST(NewUser, AddsAnRTSPAddressWhoseServerHasNoTunnel) {
    RtspServer server({{"color", "blue"}}, {{"user", "admin"}, {"password", MjpegServer::kPassword}});
    Peer front("rtsp_without_tunnel", {{"server_port", server.Port()}});
    MjpegServer stills({{"colour", "red"}, {"authentication", "digest"}});
    AppDriver app;
    OpenFromHub(app, "btRTSP");
    EXPECT_EQ(app.Text("listPickerTransportProtocol"), "HTTP");
    Screenshots(app, "rtsp-new");

    app.Type("tbAddress", "camera");
    app.Click("buttonTest");
    EXPECT_EQ(app.TakeMessage(),
              "The address is not valid. It should look like this:\nrtsp://home.example.org/media.amp");

    EnterCredentials(app, MjpegServer::kPassword);
    app.Type("tbAddress", QString("rtsp://127.0.0.1:%1/stream").arg(front.Port()));
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), Says("You have an H.264 encoded stream."));
    EXPECT_TRUE(TestShows(app, "blue"));
    EXPECT_GT(front.Call("refused"), 0);
    EXPECT_EQ(app.Text("listPickerTransportProtocol"), "TCP");

    app.Type("tbSnapshotAddress", ' ' + stills.SnapshotUrl().toString());
    app.Click("buttonTest");
    app.TakeMessage();
    EXPECT_EQ(app.TakeMessage(), "Congratulations!  The snapshot works.");
    EXPECT_TRUE(TestShows(app, "red"));

    app.Type("tbName", "Yard");
    const auto saved = Save(app);
    EXPECT_EQ(saved->sName, "Yard");
    EXPECT_EQ(saved->transportProtocol, onvif::TransportProtocol::RTSP);
    EXPECT_EQ(saved->sUriSnapshot, stills.SnapshotUrl().toString());
    EXPECT_FALSE(Await(Snapshot::GetLastSnapshotFileAsync(saved->sID())).isEmpty());
    ExpectToWatch(app, "blue");
}

TEST(NewUser, AddsAnMJPEGAddress) {
    MjpegServer camera({{"colour", "blue"}, {"authentication", "basic"}});
    AppDriver app;
    OpenFromHub(app, "MJPEG");
    app.Type("tbAddress", "http://admin:hunter2@bad host/video");
    app.Click("buttonTest");
    EXPECT_EQ(app.TakeMessage(),
              "The address is not valid. It should look like this:\n"
              "http://home.example.org/axis-cgi/mjpg/video.cgi");  // as saving says, and no password

    app.Type("tbAddress", camera.Url().toString());
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), Says("Sorry, the streaming failed. Message from the MJPEG decoder: "));

    EnterCredentials(app, MjpegServer::kPassword);
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), Says("The video URL has been validated"));
    EXPECT_TRUE(TestShows(app, "blue"));
    EXPECT_TRUE(WaitFor([&] { return camera.OpenStreams() == 0; }));
    app.Type("tbName", "Shop");
    EXPECT_EQ(Save(app)->mvtTye, NVTType::MJPEG);
    ExpectToWatch(app, "blue");
}

TEST(NewUser, AddsAPhoneCamera) {
    MjpegServer phone({{"colour", "red"}});
    AppDriver app;
    const QString sAuthority = TypePhonesPageAddress(app, phone);
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), Says("The video URL has been validated"));
    EXPECT_TRUE(TestShows(app, "red"));
    EXPECT_EQ(phone.Requests().at(0).at("path"), "/mjpeg");

    app.Type("tbName", "Phone");
    const auto saved = Save(app);
    EXPECT_EQ(saved->sAddress, sAuthority);
    EXPECT_EQ(saved->sUriAudioOutput, "http://" + sAuthority + "/talk");
    ExpectToWatch(app, "red");
}

TEST(NewUser, SavesAPhoneCameraByTheAddressOfItsPageWithoutATest) {
    MjpegServer phone({{"colour", "red"}});
    AppDriver app;
    const QString sAuthority = TypePhonesPageAddress(app, phone);
    app.Type("tbName", "Phone");
    EXPECT_EQ(Save(app)->sAddress, sAuthority);
}

TEST(NewUser, AddsADoorController) {
    SimulatedDevice controller({{"variant", "door-controller"}});
    AppDriver app;
    OpenFromHub(app, "btONVIF");
    app.Type("tbAddress", controller.Address());
    EnterCredentials(app);
    app.Click("abbSetup");
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), testing::AllOf(Says("Access control test succeeded."), Says("Doors:")));
    EXPECT_FALSE(app.IsShown("gridProfilesContainer"));
    app.Type("tbName", "Front doors");
    EXPECT_TRUE(Save(app)->onvifDevice->bSupportAccessControl());
}

TEST(Discovery, SaysOnceThatNothingAnswered) {
    SetTimeScale(0.02);
    AppDriver app;
    app.Open(PageId::DiscoveredDevices);
    EXPECT_EQ(app.TakeMessage(), "Error in discovering ONVIF devices:No devices have been discovered.");
    EXPECT_TRUE(app.WaitForText("No camera has answered."));
    RunFor(500ms);
    EXPECT_FALSE(Utility::IsPopupOpen());
}

TEST(Discovery, ACameraThatAnswersAgainKeepsItsRow) {
    json camera = Announced("Old", "10.77.0.10");
    camera["endpoint"] = "urn:uuid:0e3a7c1d-2b1f-4f7e-8a55-3a4d9a0b6c21";
    Peer responder("discovery_responder");
    AppDriver app;
    app.Open(PageId::DiscoveredDevices);
    ASSERT_TRUE(WaitFor([&] { return !responder.Call("requests").empty(); }));
    responder.Call("answer_late", {{"camera", camera}});
    ASSERT_TRUE(app.WaitForText("Name: Old"));

    camera["name"] = "New";
    camera["xaddrs"] = "http://10.77.0.12/onvif/device_service";
    responder.Call("answer_late", {{"camera", camera}});
    ASSERT_TRUE(app.WaitForText("Name: New"));
    EXPECT_EQ(app.FindAll("btDevice").size(), 1);
    Screenshots(app, "discovered-again");
    app.Click("btDevice");
    EXPECT_EQ(app.Text("tbAddress"), "10.77.0.12");
}

TEST(Discovery, TheHubCountsACameraThatAnswersAgainOnce) {
    json camera = Announced("Old", "10.77.0.10");
    camera["endpoint"] = "urn:uuid:0e3a7c1d-2b1f-4f7e-8a55-3a4d9a0b6c21";
    Peer responder("discovery_responder");
    AppDriver app;
    app.Click("tileAdd");
    ASSERT_TRUE(WaitFor([&] { return !responder.Call("requests").empty(); }));
    responder.Call("answer_late", {{"camera", camera}});
    ASSERT_TRUE(app.WaitForText("Number of discovered devices: 1"));

    camera["xaddrs"] = "http://10.77.0.12/onvif/device_service";
    responder.Call("answer_late", {{"camera", camera}});
    responder.Call("answer_late", {{"camera", Announced("Other", "10.77.0.13")}});
    ASSERT_TRUE(app.WaitForText("Number of discovered devices: 2"));
    RunFor(300ms);
    EXPECT_TRUE(app.ScreenText().contains("Number of discovered devices: 2")) << app.ScreenText().toStdString();
}

TEST(Discovery, ACameraAlreadyInTheListIsGreen) {
    const QColor good("#5ac48a");  // the theme's colour for what is in order
    ListCameras({MakeCamera("Known")});
    Peer responder("discovery_responder",
                   {{"cameras", {Announced("Known", "10.0.0.1"), Announced("Other", "10.77.0.13")}}});
    AppDriver app;
    app.Open(PageId::DiscoveredDevices);
    ASSERT_TRUE(WaitFor([&] { return app.FindAll("btDevice").size() == 2; }));
    Screenshots(app, "discovered-known");
    for (auto* row : app.FindAll("btDevice")) {
        const bool bKnown = row->property("text").toString() == "Name: Known";
        EXPECT_EQ(row->property("glyphColor").value<QColor>() == good, bKnown) << bKnown;
    }
}

TEST(DemoList, FillsTheFormAndIsSkippedOnlyOnceOnTheWayBack) {
    AppDriver app;
    WebServer server;
    server.ActAsMakersServer();
    server.Route(
        "/mobile/getdemodevicelist/list",
        {{"body", R"([{"Name":"Harbour"},{"Name":"Zoo","Type":"RTSP","Address":"10.1.1.1","Password":"p"}])"}});
    OpenFromHub(app, "Demo");
    app.Find("btDemo");
    Screenshots(app, "demo");
    app.Click(app.Find("btDemo", 1));
    EXPECT_EQ(app.Text("tbAddress"), "10.1.1.1");
    EXPECT_EQ(app.Text("pbPassword"), "p");
    EXPECT_EQ(app.Text("tbPageTitle"), "Add An ONVIF Device");

    for (int i = 0; i < 2; ++i) {
        app.Click("btBack");
        ASSERT_TRUE(app.WaitForPage(PageId::AddHome));
        app.GetShell().RootFrame()->TryGoForward();
        ASSERT_TRUE(app.WaitForPage(PageId::AddEditDevice));
    }
    EXPECT_EQ(app.GetShell().RootFrame()->BackStack().size(), 2u);
}

TEST(DemoList, AFailureLeadsBackAndGivesNoPasswordAway) {
    const ExpectedReports reports({"Retrieving demo information failed"});
    ListCameras({});  // without a list, the main page would ask the server for demo cameras too
    AppDriver app;
    std::optional<WebServer> server;
    const auto expectFailure = [&](const char* sMessage = "Retrieving demo information failed with error: ") {
        OpenFromHub(app, "Demo");
        EXPECT_THAT(app.TakeMessage(), Says(sMessage));
        ASSERT_TRUE(app.WaitForPage(PageId::AddHome));
        app.Click("btBack");
        ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    };
    app.Click("tileAdd");
    app.Find("btONVIF");
    EXPECT_FALSE(app.IsShown("Demo"));  // the server is not set
    app.Click("btBack");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));

    server.emplace().ActAsMakersServer();
    server->Route("/mobile/getdemodevicelist/list", {{"body", R"([{"DeletePassword":"hunter2"}, 7])"}});
    expectFailure();
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Count("hunter2"), 0);

    server.reset();
    expectFailure();
    EXPECT_EQ(reports.Count(), 1);
}

}  // namespace
