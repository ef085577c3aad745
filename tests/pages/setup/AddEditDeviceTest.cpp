// The add/edit page when things go wrong, and with a camera that is in the list already.

#include <QTcpServer>
#include <QTcpSocket>

#include "Adding.h"
#include "app/Pages.h"
#include "cameras/snapshots/Snapshot.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "pages/setup/edit/AddEditDevice.h"
#include "platform/logins/LogInRefusals.h"
#include "support/Connections.h"
#include "support/FakeDesktop.h"
#include "support/MjpegServer.h"
#include "support/SetUpCamera.h"
#include "support/ToneMicrophones.h"
#include "support/WebServer.h"

namespace {

/// Takes connections and says nothing.
struct SilentHost : QTcpServer {
    // listen() without arguments takes any free port, which the tests read back with serverPort().
    // Qt accepts the connections and queues them, but nothing is ever sent, so a client waits
    // until it gives up or is told to stop.
    SilentHost() {
        listen();
        connect(this, &QTcpServer::newConnection, [this] { ++iConnections; });
    }
    // Goes up with each connection and is not lowered when one closes or is taken from the queue,
    // so zero means that nobody has connected since the host was made.
    int iConnections = 0;
};

// Looks the picture up anew at each poll and waits until it holds something. It says that a
// picture has come, not from which camera.
[[nodiscard]] bool WaitForSnapshot(Driver& app) {
    return WaitFor([&] { return !app.Find("imgTest")->property("bEmpty").toBool(); });
}

// To be called after something was cancelled. The second of running lets late answers arrive and
// do their harm; looking at once would miss a message that opens a moment later.
void ExpectSilence(Driver& app) {
    RunFor(1s);
    EXPECT_FALSE(Utility::IsPopupOpen());
    EXPECT_FALSE(app.IsShown("spProgress"));
}

// Starts with a set-up that works, so each failure afterwards has a device in the form that it
// must take away again: after none of them may the page offer to save.
TEST(SetUp, EachFailureHasItsMessageAndLeavesNothingToSave) {
    ColouredCamera camera("red");
    WebServer webServer;
    // Answers at the path of the device service, but with a web page. This is the case of a host
    // that is reachable and speaks HTTP without being a camera.
    webServer.Route("/onvif/device_service", {{"body", "<html><body>Welcome</body></html>"}});
    AppDriver app;
    OpenFromHub(app, "btONVIF");
    EXPECT_THAT(SetUpAt(app, camera.device.ServiceAddress("device")), Says("Congratulations!"));
    // The whole service address was typed; after the set-up the box holds just the host and port.
    EXPECT_EQ(app.Text("tbAddress"), camera.device.Address());
    EXPECT_EQ(SetUpAt(app, ""), "Please enter the address for the device to be set up.");

    const char* const kNoDevice = "Unable to get device information.";
    const char* const kBadPort =
        "The format of the address seems to be wrong.  Error: Invalid port or port number out of range";
    // Four kinds of failure: a camera that refuses the login, hosts that give no device
    // information, text that is no address, and ports just outside 1 to 65535 or far beyond. The
    // password is wrong in every row, but it matters only in the first, where a camera is there to
    // check it.
    const std::pair<QString, const char*> cases[] = {
        {camera.device.Address(), "The camera refused the user name or password."},
        {"127.0.0.1:9", kNoDevice},
        {webServer.Url().authority(), kNoDevice},
        {"  ", "The format of the address seems to be wrong."},
        {"camera:port", "The format of the address seems to be wrong."},
        {"127.0.0.1:70000", kBadPort},
        {"127.0.0.1:0", kBadPort},
    };
    for (const auto& [sAddress, sMessage] : cases) {
        EXPECT_THAT(SetUpAt(app, sAddress, "wrong"), Says(sMessage)) << qPrintable(sAddress);
        EXPECT_FALSE(CanSave(app));
        EXPECT_FALSE(app.IsShown("spProgress"));
    }

    // Nor does the test of a device that was set up take such a port, typed since; it says why as saving does.
    const auto iPictures = camera.device.Requests("Snapshot").size();
    EXPECT_THAT(SetUpAt(app, camera.device.Address()), Says("Congratulations!"));
    // The page fetches the device's picture beside the set-up, and its requests are no test's.
    ASSERT_TRUE(WaitFor([&] {
        // More requests alone would not do: a first one may go out without credentials, be denied
        // and be repeated. The picture counts as fetched once the newest request has credentials
        // and no denial.
        const auto pictures = camera.device.Requests("Snapshot");
        return pictures.size() > iPictures && pictures.back().bHasCredentials && pictures.back().sDenial.isEmpty();
    }));
    for (const QString sAddress : {"127.0.0.1:70000", "127.0.0.1:0"}) {
        // Counted just before the click and compared after the message. The device from the set-up
        // is still running, so a test that fell back on it would show here.
        const auto iAsked = camera.device.Operations().size();
        app.Type("tbAddress", sAddress);
        app.Click("buttonTest");
        EXPECT_THAT(app.TakeMessage(), Says("The address is not valid.")) << qPrintable(sAddress);
        EXPECT_EQ(camera.device.Operations().size(), iAsked);
    }
}

// The connection is accepted and then stays quiet, so a time-out is the one way for the set-up to
// end. The small time scale makes it come soon.
TEST(SetUp, ASilentHostPointsToTheFirewall) {
    SilentHost host;
    AppDriver app;
    SetTimeScale(0.003);
    OpenFromHub(app, "btONVIF");
    EXPECT_THAT(SetUpAt(app, QString("127.0.0.1:%1").arg(host.serverPort())), Says("a firewall"));
}

// The page goes from a camera that gives a picture to one that refuses to name its snapshot
// address. What the first left on the page must not be stored under the second's identifier.
TEST(SetUp, AnotherDeviceDoesNotInheritTheSnapshot) {
    ColouredCamera first("red"), second("blue");
    second.device.Refuse({"GetSnapshotUri"});
    AppDriver app;
    OpenFromHub(app, "btONVIF");
    SetUpAt(app, first.device.Address());
    // Without this wait the second set-up could begin before there is a picture to inherit, and
    // the test would pass without testing anything.
    ASSERT_TRUE(WaitForSnapshot(app));
    SetUpAt(app, second.device.Address());
    app.Type("tbName", "Second");
    EXPECT_EQ(Await(Snapshot::GetLastSnapshotFileAsync(Save(app)->sID())), QString());
}

TEST(SetUp, SavesTheChosenProfileOfEitherMediaService) {
    AppDriver app;
    // The older and the newer media service have pickers of their own. Each round names the
    // simulated variant and the picker that belongs to it, and expects the same result.
    for (const auto& [variant, sPicker] : {std::pair{"media", "cbProfile"}, {"media2", "cbMediaProfile"}}) {
        ColouredCamera camera("red", {{"variant", variant}, {"make", "AXIS"}});
        OpenFromHub(app, "btONVIF");
        SetUpAt(app, camera.device.Address());
        // The smaller profile must not be the one chosen beforehand, or the pick below would prove
        // nothing.
        EXPECT_FALSE(app.Text(sPicker).contains("640x360"));
        // The entry is found by the size in its text. value(0) gives an empty string and not an
        // out-of-range access if no entry has that size.
        app.Pick(sPicker, app.Find(sPicker)->property("model").toStringList().filter("640x360").value(0));
        app.Click("cbRTSP_OverwritePort");
        app.Type("tbRTSPPort", "10554");
        app.Type("tbName", "Porch");
        app.Screenshot("onvif-options");

        const auto saved = Save(app);
        EXPECT_EQ(saved->onvifDevice->sSingleViewProfileToken(), "sub");
        EXPECT_EQ(saved->iONVIF_RTSP_OverwritePort, 10554);
        // Nobody typed this address: it is made from the device's own address and a path that goes
        // with the make the device reports.
        EXPECT_EQ(saved->sUriAudioOutput, "http://" + camera.device.Address() + "/axis-cgi/audio/transmit.cgi");
    }
}

// Three points of the set-up times two ways to stop it give six rounds. Each holds the device's
// answer back, stops, lets the answer come and then checks that nothing follows from it.
TEST(Cancelling, ASetUpOrONVIFTestAsksNothingMore) {
    AppDriver app;
    for (const QString sOperation : {"GetDeviceInformation", "GetProfiles", "GetStreamUri"}) {
        for (const QString sButton : {"btCancel", "btBack"}) {
            SCOPED_TRACE(qPrintable(sOperation + ' ' + sButton));
            // Made before the device, whose stream address needs the port. Should the cancelled
            // work go on to the stream test after all, iConnections would show it.
            SilentHost stream;
            SimulatedDevice device({{"stream_uri", "rtsp://{host}:" + std::to_string(stream.serverPort())}});
            // The answer to this one operation is withheld, so the click below is sure to fall
            // while the request is under way.
            device.Stall({sOperation});
            app.Open(PageId::AddEditDevice, AddEditParameters{});
            app.Type("tbAddress", device.Address());
            EnterCredentials(app);
            app.Click("abbSetup");
            ASSERT_TRUE(device.WaitForRequest(sOperation));
            // The snapshot is fetched beside the test.
            if (sOperation == "GetStreamUri") ASSERT_TRUE(WaitForSnapshot(app));
            app.Screenshot("busy");

            // A weak pointer watches the page without keeping it alive. After btBack it has to
            // expire even though the device has still not answered: unfinished work must not hold
            // on to the page.
            const std::weak_ptr page = app.CurrentPage<AddEditDevice>();
            app.Click(sButton);
            if (sButton == "btBack") ASSERT_TRUE(WaitFor([&] { return page.expired(); }));
            // Cleared first and released second. What is recorded from here on was asked after the
            // click, so the list must still be empty once the held answers have arrived.
            device.ClearRequests();
            device.Behave();
            ExpectSilence(app);
            EXPECT_EQ(device.Operations(), QStringList());
            EXPECT_EQ(stream.iConnections, 0);
        }
    }
}

// Opening a camera for editing asks for its profiles, and a refusal makes the page try again after
// a pause. Cancelling in that pause has to call the second try off.
TEST(Cancelling, TheRefreshOfAnEditedCameraIsNotTriedAgain) {
    SimulatedDevice device;
    const auto camera = SetUpCamera(device);
    device.ClearRequests();
    device.Refuse({"GetProfiles"});
    AppDriver app;
    ListCameras({camera});
    OpenForEditing(app, *camera);
    ASSERT_TRUE(device.WaitForRequest("GetProfiles"));
    app.CurrentPage<AddEditDevice>()->btCancel_Click();
    // Taken after the cancelling, so the tries made before it do not count.
    const auto iRequests = device.Requests("GetProfiles").size();
    RunFor(3500ms);  // the pause before the second try
    EXPECT_EQ(device.Requests("GetProfiles").size(), iRequests);
}

// A stream test that gets no picture goes on to the next transport. Here each test is ended by
// another test, by cancelling or by leaving, and must close its connections and open no new ones.
TEST(Cancelling, AStreamTestTriesNoOtherTransport) {
    AppDriver app;
    for (const auto& [type, sScheme] : {std::pair{NVTType::RTSP, "rtsp"}, {NVTType::MJPEG, "http"}}) {
        SilentHost host;
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = type});
        app.Type("tbAddress", QString("%1://127.0.0.1:%2/video").arg(sScheme).arg(host.serverPort()));
        // An assertion that fails in a lambda ends the lambda and not the test, so the steps after
        // a call still run.
        const auto startTest = [&] {
            app.Click("buttonTest");
            ASSERT_TRUE(WaitFor([&] { return host.hasPendingConnections(); }));
        };
        // Gives the test 300 ms to open what it wants, empties the host's queue and then clicks.
        // With the queue empty, a pending connection seen afterwards is a new one.
        const auto expectEndBy = [&](const QString& sButton) {
            RunFor(300ms);
            std::vector<QTcpSocket*> connections;
            while (host.hasPendingConnections()) connections.push_back(host.nextPendingConnection());
            app.Click(sButton);
            // The host closes nothing itself, so a socket becomes unconnected when the app lets go
            // of it. The sockets belong to the host, which outlives the loop; nothing needs
            // deleting here.
            for (const auto* connection : connections) {
                EXPECT_TRUE(WaitFor([&] { return connection->state() == QTcpSocket::UnconnectedState; }, 10s));
            }
        };

        startTest();
        expectEndBy("buttonTest");  // a new test ends the one before
        // The click that ended the first test has started another one, and its connection is the
        // one that btCancel must end.
        ASSERT_TRUE(WaitFor([&] { return host.hasPendingConnections(); }));
        expectEndBy("btCancel");
        ExpectSilence(app);
        EXPECT_FALSE(host.hasPendingConnections());
        // The picker still names the transport of the test that was cancelled. A test that had
        // gone on by itself would have moved it.
        if (type == NVTType::RTSP) EXPECT_EQ(app.Text("listPickerTransportProtocol"), "HTTP");

        startTest();
        expectEndBy("btBack");
        ExpectSilence(app);
        EXPECT_FALSE(host.hasPendingConnections());
    }
}

// Nothing is expected to listen at this port, so each transport fails in its turn. There must be
// one message, after the last try, and the picker then stays on TCP, the transport tried last.
TEST(Testing, ADeadHostEndsInTheLastMessageAndOnTCP) {
    SetTimeScale(0.1);
    AppDriver app;
    OpenFromHub(app, "btRTSP");
    app.Type("tbAddress", "rtsp://127.0.0.1:9/stream");
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), Says("Sorry, video streaming failed."));
    EXPECT_EQ(app.Text("listPickerTransportProtocol"), "TCP");
}

TEST(Testing, RefusesWhatSavingRefusesAndConnectsNowhere) {
    SetTimeScale(0.1);  // a test that tried would go through three transports
    ColouredCamera camera("red");
    AppDriver app;
    // Save and Test of the same entries say the same, and neither sends anything.
    const auto expectRefusal = [&](const QString& sMessage, NVTType type, const QString& sScreenshot = {}) {
        for (const QString sButton : {"btSave", "buttonTest"}) {
            SCOPED_TRACE(sButton.toStdString());
            // Counts attempts to connect, whether they succeed or not, so a try at a dead port
            // would be noticed too.
            const int iAttempts = TcpConnectionAttempts();
            app.Click(sButton);
            ASSERT_TRUE(WaitFor([] { return Utility::IsPopupOpen(); }));
            // Taken while the message is still open, since the next line closes it. The two
            // buttons get names of their own: "test-refused-port-save" for btSave and
            // "test-refused-port" for buttonTest.
            if (!sScreenshot.isEmpty()) Screenshots(app, sScreenshot + (sButton == "btSave" ? "-save" : ""));
            EXPECT_EQ(app.TakeMessage(), sMessage);
            // A connection may be started after the message has been shown, so the count is
            // compared only after a short run.
            RunFor(300ms);
            EXPECT_EQ(TcpConnectionAttempts(), iAttempts);
            EXPECT_TRUE(app.WaitForPage(PageId::AddEditDevice));
            EXPECT_FALSE(app.IsShown("spProgress"));
            if (type == NVTType::RTSP || type == NVTType::ONVIF) {
                EXPECT_EQ(app.Text("listPickerTransportProtocol"), QString("HTTP"));  // no transport was given up
            }
        }
    };
    const QString kInvalid = "The address is not valid. It should look like this:\n";
    const QString kRTSP = kInvalid + "rtsp://home.example.org/media.amp";
    const QString kMJPEG = kInvalid + "http://home.example.org/axis-cgi/mjpg/video.cgi";
    const QString kPhone = kInvalid + "phone.example.com";
    const QString kSnapshot =
        "The snapshot address is not valid. It should look like this:\nhttp://home.example.org/snapshot.jpg";
    // One bad entry: the kind of device whose page is opened, the box that gets the bad text, the
    // text, and the message that both Save and Test must answer with.
    struct Entry {
        NVTType type;
        const char* sField;
        QString sText;
        QString sMessage;
    };
    // The ports 0 and 65536 lie just outside the range of 1 to 65535, while -1 and abc are no
    // ports at all. The other rows lack a scheme, a slash or the host, or have a scheme that the
    // kind cannot use. Each kind has an example address of its own in its message.
    const Entry entries[] = {
        {NVTType::RTSP, "tbAddress", "rtsp://127.0.0.1:0/x", kRTSP},
        {NVTType::RTSP, "tbAddress", "rtsp://127.0.0.1:65536/x", kRTSP},
        {NVTType::RTSP, "tbAddress", "rtsp://127.0.0.1:-1/x", kRTSP},
        {NVTType::RTSP, "tbAddress", "rtsp://127.0.0.1:abc/x", kRTSP},
        {NVTType::RTSP, "tbAddress", "", "Please enter the address of the camera."},
        {NVTType::RTSP, "tbAddress", "127.0.0.1/live", kRTSP},
        {NVTType::RTSP, "tbAddress", "rtsp:/127.0.0.1/live", kRTSP},
        {NVTType::RTSP, "tbAddress", "rtsp:///live", kRTSP},
        {NVTType::RTSP, "tbAddress", "http://127.0.0.1/live", kRTSP},
        {NVTType::RTSP, "tbSnapshotAddress", "http://127.0.0.1:0/snapshot.jpg", kSnapshot},
        {NVTType::RTSP, "tbSnapshotAddress", "http://127.0.0.1:65536/snapshot.jpg", kSnapshot},
        {NVTType::RTSP, "tbSnapshotAddress", "http://127.0.0.1:-1/snapshot.jpg", kSnapshot},
        {NVTType::RTSP, "tbSnapshotAddress", "http://127.0.0.1:abc/snapshot.jpg", kSnapshot},
        {NVTType::RTSP, "tbSnapshotAddress", "snapshot.jpg", kSnapshot},
        // Snapshots are fetched over HTTP: any other scheme would never give one.
        {NVTType::RTSP, "tbSnapshotAddress", "rtsp://127.0.0.1:9/snapshot.jpg", kSnapshot},
        {NVTType::RTSP, "tbSnapshotAddress", "ftp://127.0.0.1/snapshot.jpg", kSnapshot},
        {NVTType::MJPEG, "tbAddress", "http://127.0.0.1:0/video.mjpg", kMJPEG},
        {NVTType::MJPEG, "tbAddress", "http://127.0.0.1:65536/video.mjpg", kMJPEG},
        {NVTType::MJPEG, "tbAddress", "http://127.0.0.1:-1/video.mjpg", kMJPEG},
        {NVTType::MJPEG, "tbAddress", "rtsp://127.0.0.1/video", kMJPEG},
        {NVTType::QUARNEL, "tbAddress", "127.0.0.1:0", kPhone},
        {NVTType::QUARNEL, "tbAddress", "127.0.0.1:65536", kPhone},
        {NVTType::QUARNEL, "tbAddress", "127.0.0.1:-1", kPhone},
        {NVTType::QUARNEL, "tbAddress", "127.0.0.1:abc", kPhone},
    };
    for (const auto& [type, sField, sText, sMessage] : entries) {
        SCOPED_TRACE(sText.toStdString());
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = type});
        app.Type("tbName", "Yard");
        // A snapshot address is tried only after the stream; this one would play.
        app.Type("tbAddress", sField == std::string("tbAddress") ? sText : "rtsp://127.0.0.1:9/live");
        // sField is a plain character pointer, and comparing two of those would compare addresses.
        // The std::string on one side makes it a comparison of the text.
        if (sField != std::string("tbAddress")) app.Type(sField, sText);
        // Two of the rows match, one for each box, so pictures are taken of one bad stream address
        // and one bad snapshot address and not of every row.
        const bool bShown = sText.endsWith(":65536/video.mjpg") || sText.endsWith(":abc/snapshot.jpg");
        expectRefusal(sMessage, type, bShown ? "test-refused-" + QString(sField) : "");
        EXPECT_EQ(TheList()->size(), 0u);
    }

    // The set-up reads the snapshot of the chosen profile beside the test that it starts, which may end first: the
    // refusals below are counted from when that read is done.
    SetTimeScale(1);
    camera.device.Delay({"GetSnapshotUri"}, 1500ms);
    app.Open(PageId::AddEditDevice, AddEditParameters{});
    EXPECT_THAT(SetUpAt(app, camera.device.Address()), Says("Congratulations!"));
    ASSERT_TRUE(WaitForSnapshot(app));
    app.Type("tbName", "Gate");
    SetTimeScale(0.1);
    // What the device has been asked so far, set-up included. mid(asked.size()) below then gives
    // just the operations that came later.
    const auto asked = camera.device.Operations();
    app.Click("cbRTSP_OverwritePort");
    app.Type("tbRTSPPort", "0");
    expectRefusal("The RTSP port must be a number from 1 to 65535.", NVTType::ONVIF, "test-refused-port");
    // The port box still holds 0, yet the message is about the address: with both wrong, the
    // address is named first.
    app.Type("tbAddress", "127.0.0.1:0");  // set-up would say it in its own words
    expectRefusal("The address is not valid. It should look like this:\ncamera.example.com", NVTType::ONVIF);
    EXPECT_EQ(camera.device.Operations().mid(asked.size()), QStringList());
    // With both entries put right, the same page must test well again, over the port typed by
    // hand. The refusals have left nothing behind that blocks it.
    app.Type("tbAddress", camera.device.Address());
    SetTimeScale(1);
    app.Type("tbRTSPPort", QString::number(camera.stream.Port()));
    app.Click("buttonTest");
    EXPECT_THAT(app.TakeMessage(), Says("Congratulations!"));
}

// Runs twice, once with the snapshot address changed while the picture is on its way and once
// without. The second round shows that the picture would have been kept; without it, a page that
// stores no picture at all would pass.
TEST(Testing, ASnapshotFromAnAddressChangedWhileItCameIsNotKept) {
    RtspServer stream;
    MjpegServer slow({{"colour", "blue"}, {"width", 640}, {"delay", 1}});
    for (const bool bChanged : {true, false}) {
        SCOPED_TRACE(bChanged ? "changed" : "kept");
        AppDriver app;
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = NVTType::RTSP});
        app.Type("tbName", "Gate");
        app.Type("tbAddress", stream.Url().toString());
        app.Type("tbSnapshotAddress", slow.SnapshotUrl().toString());
        // The server serves both rounds, so the request of this one is recognised by the count
        // going up.
        const auto iAsked = slow.Requests().size();
        app.Click("buttonTest");
        EXPECT_THAT(app.TakeMessage(), Says("Congratulations!"));
        // The request has reached the server and its answer is delayed, so the address typed next
        // is sure to overtake the picture.
        ASSERT_TRUE(WaitFor([&] { return slow.Requests().size() > iAsked; }));
        if (bChanged) {
            app.Type("tbSnapshotAddress", "http://127.0.0.1:9/another-camera.jpg");
            app.Key(Qt::Key_Return);
        }
        EXPECT_EQ(app.TakeMessage(), "Congratulations!  The snapshot works.");
        // One comparison for both rounds: an empty path means that no picture was stored, which
        // must be so exactly when the address was changed.
        EXPECT_EQ(Await(Snapshot::GetLastSnapshotFileAsync(Save(app)->sID())).isEmpty(), bChanged);
    }
}

// Moves a listed camera from a red device to a blue one. Identifier and hand-set audio address
// must stay, while the address, the stream and the snapshot must all come from the new device.
TEST(Editing, KeepsTheIdentifierAndPlaysFromTheNewAddress) {
    StayWindowed();
    ColouredCamera before("red", {{"make", "Axis"}});
    RtspServer streamAfter({{"color", "blue"}});
    SimulatedDevice after({{"stream_uri", "rtsp://{host}:" + std::to_string(streamAfter.Port()) + "/stream"}});
    const auto camera = SetUpCamera(before.device);
    camera->transportProtocol = onvif::TransportProtocol::RTSP;
    // An address of the user's own. The device's make is one for which a set-up can work out an
    // audio address, so this shows that the set-up does not write over what is there.
    camera->sUriAudioOutput = "http://speaker/own";
    ListCameras({camera});
    AppDriver app;
    app.Click("tile0");
    ASSERT_TRUE(Shows(app, "red"));  // from here on the stream's address is remembered

    OpenForEditing(app, *camera);
    EXPECT_TRUE(TestShows(app, "red"));
    ExpectSilence(app);
    Screenshots(app, "onvif-edit");
    // Going to the profile editor and back without a change must bring the page back able to test
    // the camera again.
    app.Click("btMediaProfileEdit");
    ASSERT_TRUE(app.WaitForPage(PageId::MediaProfileEditor));
    app.Click("btBack");
    EXPECT_TRUE(TestShows(app, "red"));

    // Typed with scheme and closing slash, and saved below as the bare host and port.
    app.Type("tbAddress", "http://" + after.Address() + '/');
    const auto saved = Save(app);
    // One camera in the stored file: the edit has replaced the entry and not added a second one.
    EXPECT_EQ(CamerasIn(DataFile()).size(), 1u);
    EXPECT_EQ(saved->gID, camera->gID);
    EXPECT_EQ(saved->sAddress, after.Address());
    EXPECT_EQ(saved->sUriAudioOutput, "http://speaker/own");
    app.Click("tile0");
    EXPECT_TRUE(Shows(app, "blue"));
    // Asked through the camera object that was made before the edit. Its answer must carry the new
    // device's port, so no address remembered from the old device may be left in it.
    EXPECT_EQ(Await(camera->onvifDevice->GetSnapshotUri(camera->sUserName, camera->sPassword)).port(), after.Port());
}

// Two pictures of the old device are at hand, one stored under the camera's identifier and one
// fetched by the page. The new device gives none, and the camera must end up without a picture and
// not with either of these.
TEST(Editing, AMoveToAnotherDeviceKeepsNoPictureOfTheOldOne) {
    ColouredCamera before("red");
    SimulatedDevice after;
    after.Refuse({"GetSnapshotUri"});
    const auto camera = SetUpCamera(before.device);
    ListCameras({camera});
    Await(Snapshot::SaveSnapShot("picture", 600, camera->sID()));
    AppDriver app;
    OpenForEditing(app, *camera);
    ASSERT_TRUE(WaitForSnapshot(app));  // one more from the old device

    app.Type("tbAddress", after.Address());
    Save(app);
    EXPECT_EQ(Await(Snapshot::GetLastSnapshotFileAsync(camera->sID())), QString());
}

// Besides the list, two files hold a copy of the camera's snapshot address and login: the record
// of the pinned camera and the one named after the identifier. Saving the camera has to bring both
// up to date.
TEST(Editing, TheDesktopsRecordsOfTheCameraTakeItsPicturesWhereItNowDoes) {
    MjpegServer server;
    const auto camera = StreamCamera("Garage", NVTType::RTSP, QUrl("rtsp://127.0.0.1:9/stream"));
    camera->sUriSnapshot = "http://127.0.0.1:9/another-camera.jpg";
    ListCameras({camera});
    Utility::SetSettingValue(Settings::sPinnedDeviceGUIDKey, camera->sID());
    const QString records[] = {"PinnedCameraSnapshot.data", camera->sID() + ".snapshot"};
    // Both records start with the old address, so finding the new one later means that the save
    // has rewritten them.
    for (const auto& sFile : records) {
        Await(Snapshot{.sID = camera->sID(), .sName = "Garage", .sURL = camera->sUriSnapshot}.SaveAsync(sFile));
    }
    AppDriver app;
    OpenForEditing(app, *camera);
    app.Type("tbSnapshotAddress", server.SnapshotUrl().toString());
    app.Type("tbUserName", "admin");
    Save(app);
    for (const auto& sFile : records) {
        EXPECT_TRUE(WaitFor(
            [&] {
                // Read again at each poll, because the records may be written after the save has
                // returned. The pointer is checked first, as there may be nothing to read at that
                // moment.
                const auto record = Await(Snapshot::GetSnapshotAsync(sFile));
                return record && record->sURL == server.SnapshotUrl().toString() && record->sUserName == "admin";
            },
            10s))
            << qPrintable(sFile);
    }
}

// Wrong logins are counted across cameras that share an address and a login. Correcting one camera
// must let that one in without giving the five others, still wrong, new tries.
TEST(Editing, PuttingRightThePasswordOfOneOfSixCamerasThatShareItAsksTheOthersNoMore) {
    // Six cameras behind one address, saved with one wrong password.
    std::vector<std::unique_ptr<MjpegServer>> servers;
    std::vector<std::shared_ptr<NVTInfo>> cameras;
    for (int i = 0; i < 6; ++i) {
        servers.push_back(std::make_unique<MjpegServer>(nlohmann::json{{"authentication", "digest"}}));
        cameras.push_back(StreamCamera("Camera " + QString::number(i), NVTType::MJPEG, servers.back()->Url()));
        cameras.back()->sUserName = MjpegServer::kUser;
        cameras.back()->sPassword = "wrong";
    }
    ListCameras(cameras);
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 1);  // seconds between two tiles
    // Adds up the refusals from the given server on: refusals(0) covers all six cameras and
    // refusals(1) the five that are not edited.
    const auto refusals = [&](std::size_t iFrom) {
        int iRefusals = 0;
        for (std::size_t i = iFrom; i < servers.size(); ++i) iRefusals += servers[i]->Refusals();
        return iRefusals;
    };
    AppDriver app;
    // Each camera has its own try; once four have been refused in all, none is asked again.
    ASSERT_TRUE(WaitFor(
        [&] { return std::ranges::all_of(servers, [](const auto& server) { return server->Refusals() >= 1; }); }));
    // Tries that were already under way may still be refused, so the counts are taken once these
    // have come in.
    RunFor(2s);
    const int iRefused = refusals(0);
    // With kMax at four the bound is 4 + 5 = 9. The six cameras have been refused once each by
    // now, which leaves room for three more.
    EXPECT_LE(iRefused, LogInRefusals::kMax + 5);
    const int iOthers = refusals(1);

    OpenForEditing(app, *cameras[0]);
    app.Type("pbPassword", MjpegServer::kPassword);
    Save(app);
    // The tiles are refreshed in turn: between two pictures of the first, each of the others has had its turn.
    ASSERT_TRUE(WaitFor([&] {
        const auto requests = servers[0]->Requests();
        return std::ranges::count_if(
                   requests, [](const nlohmann::json& request) { return request.at("accepted").get<bool>(); }) >= 2;
    }));
    EXPECT_EQ(refusals(1), iOthers) << "the five others are not asked again";
    // The total has not moved either, so the corrected camera was let in without one more refusal.
    EXPECT_EQ(refusals(0), iRefused);
}

// The same host and the same login, but two ports: one camera takes the login and the other does
// not. The refusals of one must not lock out the other, and neither refreshing nor saving may give
// the refused one new tries.
TEST(Editing, ACameraBehindTheAddressOfARefusingOneAtAnotherPortPlaysAndItsRefreshesAndSaveLeaveTheOtherAtFour) {
    StayWindowed();
    // Two cameras behind one address at other ports, saved with the same user name and password: the RTSP one takes
    // them, the MJPEG one does not.
    RtspServer rtsp(nlohmann::json::array({{{"path", "/live"}, {"color", "blue"}}}),
                    {{"user", MjpegServer::kUser}, {"password", "other"}});
    MjpegServer mjpeg({{"authentication", "digest"}});
    const auto working = StreamCamera("Working", NVTType::RTSP, rtsp.Url("/live"));
    const auto refusing = StreamCamera("Refusing", NVTType::MJPEG, mjpeg.Url());
    for (const auto& camera : {working, refusing}) {
        camera->sUserName = MjpegServer::kUser;
        camera->sPassword = "other";
    }
    ListCameras({working, refusing});
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 1);  // seconds between two tiles

    // A fresh start: the tiles spend the four on the refusing one, and the working one plays.
    AppDriver app;
    // Waits for the exact limit, so the working camera is opened when no try is left for its
    // neighbour. A count that ran past the limit would not satisfy this.
    ASSERT_TRUE(WaitFor([&] { return mjpeg.Refusals() == LogInRefusals::kMax; }));
    app.Click("tile0");
    EXPECT_TRUE(Shows(app, "blue"));
    for (int i = 0; i < 3; ++i) {
        // The picture is blue already, so the colour alone would not show that a refresh took
        // place. A further DESCRIBE proves that the stream was asked for again.
        const int iDescribed = rtsp.Count("DESCRIBE");
        Command(app, "btRefresh");
        ASSERT_TRUE(WaitFor([&] { return rtsp.Count("DESCRIBE") > iDescribed; }));
        EXPECT_TRUE(Shows(app, "blue"));
    }
    // A Save that changes nothing, of either camera.
    OpenForEditing(app, *working);
    Save(app);
    RunFor(5s);  // the tiles' turns, twice over
    EXPECT_EQ(mjpeg.Refusals(), LogInRefusals::kMax) << "the neighbour keeps its count";
    // Now the refused camera itself is saved with the same password. Just a changed login could
    // deserve new tries.
    OpenForEditing(app, *refusing);
    Save(app);
    RunFor(5s);
    EXPECT_EQ(mjpeg.Refusals(), LogInRefusals::kMax) << "nothing changed, so no tries come back";
    // Requests without credentials are part of the digest exchange and cost no try. Those that
    // carried some must be as many as the refusals, so none went uncounted. The parameter's type
    // is deduced, which is why get needs the word template before it.
    EXPECT_EQ(mjpeg.Refusals(), static_cast<int>(std::ranges::count_if(mjpeg.Requests(), [](const auto& request) {
                  return !request.at("authorization").template get<std::string>().empty();
              })));
}

// The test on the page and the tile on the main page use the same wrong login, so they share one
// allowance: what the test has spent is gone for the tile after the save.
TEST(Editing, ATestOfAWrongPasswordCostsFourAtMostAndItsSaveAddsNone) {
    MjpegServer server({{"authentication", "digest"}});
    const auto camera = StreamCamera("Shed", NVTType::MJPEG, server.Url());
    camera->sUserName = MjpegServer::kUser;
    camera->sPassword = MjpegServer::kPassword;
    ListCameras({camera});
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 1);  // seconds between two tiles
    AppDriver app;
    OpenForEditing(app, *camera);
    app.Type("pbPassword", "wrong");
    app.Click("buttonTest");
    ASSERT_TRUE(WaitFor([&] { return server.Refusals() >= 1; }));
    // Waiting for the first refusal shows that the test has begun; the seconds after it leave time
    // for further tries, which have to stop at the limit.
    RunFor(5s);
    const int iTested = server.Refusals();
    EXPECT_LE(iTested, LogInRefusals::kMax);
    EXPECT_EQ(app.TakeMessage(), XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
    Save(app);
    RunFor(5s);  // the tile's turns
    EXPECT_LE(server.Refusals(), LogInRefusals::kMax) << "the save has given no tries back";
}

// Two things about the profile picker: its open list must not reach over the command bar at either
// window size, and a profile picked there must still be chosen after the profile editor was
// visited.
TEST(Editing, APickedProfileOutlivesAVisitToItsEditorAndItsListStaysAboveTheCommands) {
    ColouredCamera coloured("red");
    const auto camera = SetUpCamera(coloured.device);
    ListCameras({camera});
    AppDriver app;
    OpenForEditing(app, *camera);
    ASSERT_TRUE(WaitFor([&] { return app.Text("cbProfile").contains("1920x1080"); }));
    for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
        app.Resize(size.width(), size.height());
        QQuickItem* combo = nullptr;
        // cbProfile wraps the real combo box, which is found among its descendants by its class
        // name; the popup property read below belongs to that one.
        for (auto* item : app.Find("cbProfile")->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickComboBox")) combo = item;
        }
        ASSERT_TRUE(combo);
        // The picker just above the commands, as scrolling leaves it.
        auto* form = app.Find("spMain");
        // dBelow is the room between the picker's lower edge and the form's. With 100 below it,
        // contentY falls by 92, the content moves down by as much and 8 remain. The position
        // cannot go below 0, so a form that is not scrolled stays where it is.
        const double dBelow = form->height() - combo->mapToItem(form, QPointF(0, combo->height())).y();
        form->setProperty("contentY", std::max(0.0, form->property("contentY").toDouble() - dBelow + 8));
        app.Click(combo);
        auto* list = combo->property("popup").value<QObject*>();
        ASSERT_TRUE(WaitFor([&] { return list->property("opened").toBool(); }));
        auto* footer = app.Find("btSave")->parentItem()->parentItem()->parentItem();
        auto* panel = list->property("contentItem").value<QQuickItem*>()->parentItem();
        // The two are in different parts of the window, so both edges are turned into scene
        // coordinates first. The list's bottom may touch the top of the bar but not pass it.
        EXPECT_LE(panel->mapRectToScene(panel->boundingRect()).bottom(), footer->mapToScene({0, 0}).y())
            << size.width();
        app.Screenshot(QString("edit-profiles-%1").arg(size.width()));
        // Closes the list again, so the second size starts from a closed picker.
        app.Key(Qt::Key_Escape);
    }

    const QString sSub = app.Find("cbProfile")->property("model").toStringList().filter("640x360").value(0);
    app.Pick("cbProfile", sSub);
    // The pick starts a test, whose end changes the layout: a click meanwhile may miss the name.
    (void)WaitFor([&] { return app.IsShown("spProgress"); }, 2s);
    // The wait before this one may run out without harm, since a test can be over before it is
    // seen. This is the one that has to succeed.
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("spProgress"); }));
    app.Type("tbName", "Porch");
    app.Click("btMediaProfileEdit");
    ASSERT_TRUE(app.WaitForPage(PageId::MediaProfileEditor));
    app.Click("btBack");
    ASSERT_TRUE(app.WaitForPage(PageId::AddEditDevice));
    // The page fills its picker again on return, so the choice may take a moment to show. The name
    // typed before the visit must be back as well.
    EXPECT_TRUE(WaitFor([&] { return app.Text("cbProfile") == sSub; })) << app.Text("cbProfile").toStdString();
    EXPECT_EQ(app.Text("tbName"), "Porch");
    const auto saved = Save(app);
    EXPECT_EQ(saved->onvifDevice->sSingleViewProfileToken(), "sub");
    EXPECT_EQ(saved->sName, "Porch");
}

// If the progress display took up room in the form, its end would shift everything below it, and a
// click aimed at a button would miss. The button's place is therefore compared across that moment.
TEST(Editing, TheEndOfATestMovesNoControlOfTheFormScrolledToItsEnd) {
    ColouredCamera coloured("red");
    const auto camera = SetUpCamera(coloured.device);
    ListCameras({camera});
    AppDriver app;
    app.Resize(640, 480);
    OpenForEditing(app, *camera);
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("spProgress"); }));
    auto* form = app.Find("spMain");
    auto* edit = app.Find("btMediaProfileEdit");
    app.Click("buttonTest");
    ASSERT_TRUE(WaitFor([&] { return app.IsShown("spProgress"); }));
    // The hand scrolls down to the profile's pencil while the video is being tested.
    app.Grab();
    // The content's height less the visible height is the lowest scroll position: 900 of content
    // in a form 400 high gives 500.
    form->setProperty("contentY", form->property("contentHeight").toDouble() - form->height());
    app.Grab();
    const QPointF place = edit->mapToScene({0, 0});
    app.Screenshot("edit-testing-640");
    // The place must have been measured while the test was running. Had it ended before, two equal
    // positions would say nothing.
    ASSERT_TRUE(app.IsShown("spProgress"));
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("spProgress"); }));
    app.Grab();
    app.Screenshot("edit-tested-640");
    EXPECT_EQ(edit->mapToScene({0, 0}), place);
}

// The option is turned off before the set-up and must stay off in the saved device, in the page
// opened to edit it, and in a second save that touches nothing.
TEST(Editing, ADoorControllerShowsAndKeepsTheSetUpOptionAsItWasSaved) {
    SimulatedDevice controller({{"variant", "door-controller"}});
    AppDriver app;
    OpenFromHub(app, "btONVIF");
    const auto isNormal = [&] { return app.Find("cbSlowONVIFRequests")->property("checked").toBool(); };
    app.Click("cbSlowONVIFRequests");
    // Makes sure that the click has switched the box off and not on, since everything after it
    // expects false.
    ASSERT_FALSE(isNormal());
    app.Type("tbAddress", controller.Address());
    EnterCredentials(app);
    app.Click("abbSetup");
    app.Click("buttonTest");
    // A door controller is tested by its access control and not by a video, which is why the
    // message differs from a camera's.
    EXPECT_THAT(app.TakeMessage(), Says("Access control test succeeded."));
    app.Type("tbName", "Front doors");
    const auto saved = Save(app);
    EXPECT_FALSE(saved->onvifDevice->bSlowONVIFRequests);

    OpenForEditing(app, *saved);
    EXPECT_FALSE(isNormal());
    EXPECT_FALSE(Save(app)->onvifDevice->bSlowONVIFRequests);
}

// The camera is handed to the page without ever having been put into the list, as if it had been
// deleted meanwhile.
TEST(Editing, ACameraThatHasGoneCannotBeSaved) {
    AppDriver app;
    OpenForEditing(app, *StreamCamera("Gone", NVTType::RTSP, QUrl("rtsp://127.0.0.1:9")));
    EXPECT_THAT(app.TakeMessage(), Says("An error occurred. Please report this. Error: "));
    EXPECT_FALSE(CanSave(app));
}

// Saves are made to fail while an edit and then a copy are on the page. Each time the message must
// name the file, the list must stay as it was, and the form must keep its entries for another try.
TEST(Saving, AFailureIsToldChangesNothingAndCanBeRetried) {
    const auto camera = StreamCamera("Old", NVTType::RTSP, QUrl("rtsp://127.0.0.1:9/old"));
    ListCameras({camera, StreamCamera("Other", NVTType::MJPEG, QUrl("http://127.0.0.1:9"))});
    // Writing that is still going on could use the lock file while it is being replaced, or put it
    // back.
    Await(PendingWork::AllDoneAsync());
    // Tests run with every right, so the folder is made unwritable by putting something in the way.
    const QString sLock = CameraListFile::PathOf("DictDevice.lock");
    FileSystem::RemoveFile(sLock);
    // A folder now has the lock file's name, so opening that name as a file fails.
    FileSystem::CreateFolder(sLock);
    AppDriver app;
    const auto expectFailure = [&] {
        app.Type("tbName", "New");
        app.Click("btSave");
        // Both parts are required, the general text and the name of the file that could not be
        // written, so the user's report says where it failed.
        EXPECT_THAT(app.TakeMessage(),
                    testing::AllOf(Says("An error occurred. Please report this. Error: "), Says("DictDevice")));
        EXPECT_EQ(NamesOf(*TheList()), "Old Other");
    };
    OpenForEditing(app, *camera);
    expectFailure();

    app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = NVTType::RTSP});
    app.Click("abbCopy");
    Screenshots(app, "copy");
    // Copying offers the cameras of the page's own kind: the page is for RTSP, and Other is an
    // MJPEG camera.
    EXPECT_FALSE(app.ScreenText().contains("Other"));
    app.Click(app.FindByText("Old"));
    expectFailure();

    // With the obstacle gone, Save is clicked again on the same page and nothing is typed anew.
    // The address copied from Old must still be there.
    QDir().rmdir(sLock);
    EXPECT_EQ(Save(app)->sAddress, camera->sAddress);
    // The copy is stored as a third camera at the end, and the one it came from keeps its name.
    EXPECT_EQ(NamesOf(CamerasIn(DataFile())), "Old Other New");
}

TEST(Saving, AFailureLeavesTheThumbnailAsItWas) {
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);  // the main page would fetch one of its own
    ColouredCamera camera("red");
    const auto listed = SetUpCamera(camera.device, "Gate");
    ListCameras({listed});
    Await(PendingWork::AllDoneAsync());
    const QString sLock = CameraListFile::PathOf("DictDevice.lock");
    FileSystem::RemoveFile(sLock);
    FileSystem::CreateFolder(sLock);
    AppDriver app;
    OpenForEditing(app, *listed);
    // There has to be a picture on the page, or the failed save would have none that it could
    // wrongly store.
    ASSERT_TRUE(WaitForSnapshot(app));
    app.Click("btSave");
    EXPECT_THAT(app.TakeMessage(), Says("An error occurred. Please report this. Error: "));
    // The camera had no stored picture before, so an empty path means that the failed save left
    // that as it was.
    EXPECT_EQ(Await(Snapshot::GetLastSnapshotFileAsync(listed->sID())), QString());

    QDir().rmdir(sLock);
    EXPECT_EQ(Save(app)->sName, "Gate");
    // The same picture is stored once the save goes through, so its absence above was due to the
    // failure.
    EXPECT_NE(Await(Snapshot::GetLastSnapshotFileAsync(listed->sID())), QString());
}

TEST(Saving, RefusesEntriesThatCannotWorkAndSaysWhichOne) {
    ColouredCamera camera("red");
    AppDriver app;
    // A refusal has to leave the user where they were: the same page, Save still enabled and
    // nothing added to the list.
    const auto expectRefusal = [&](const QString& sMessage, const QString& sScreenshot = {}) {
        app.Click("btSave");
        ASSERT_TRUE(WaitFor([] { return Utility::IsPopupOpen(); }));
        if (!sScreenshot.isEmpty()) Screenshots(app, sScreenshot);
        EXPECT_EQ(app.TakeMessage(), sMessage);
        EXPECT_TRUE(app.WaitForPage(PageId::AddEditDevice));
        EXPECT_TRUE(CanSave(app));
        EXPECT_EQ(TheList()->size(), 0u);
    };
    const char* const kNoName = "Please enter a name for the camera.";
    const char* const kNoAddress = "Please enter the address of the camera.";
    const char* const kBadPort = "The RTSP port must be a number from 1 to 65535.";

    // The form is empty at first, so name and address are both missing; the name is asked for
    // first, and blanks do not count as one.
    OpenFromHub(app, "btRTSP");
    expectRefusal(kNoName);
    app.Type("tbName", "  ");
    expectRefusal(kNoName);
    app.Type("tbName", "Yard");
    expectRefusal(kNoAddress);
    const char* const kRTSP = "rtsp://home.example.org/media.amp";
    const char* const kMJPEG = "http://home.example.org/axis-cgi/mjpg/video.cgi";
    const std::tuple<NVTType, QString, const char*> addresses[] = {
        {NVTType::RTSP, "rtsp://127.0.0.1:abc/h264", kRTSP},  {NVTType::RTSP, "camera.example.com/live", kRTSP},
        {NVTType::RTSP, "http://127.0.0.1/live", kRTSP},      {NVTType::RTSP, "rtsp://127.0.0.1:0/h264", kRTSP},
        {NVTType::MJPEG, "rtsp://127.0.0.1/video", kMJPEG},   {NVTType::MJPEG, "http://bad host/video", kMJPEG},
        {NVTType::MJPEG, "http://127.0.0.1:0/video", kMJPEG}, {NVTType::QUARNEL, "phone:port", "phone.example.com"},
        {NVTType::QUARNEL, "phone:0", "phone.example.com"},
    };
    NVTType shown = NVTType::RTSP;
    for (const auto& [type, sAddress, sExample] : addresses) {
        SCOPED_TRACE(sAddress.toStdString());
        // std::exchange stores the row's type and returns the one before it, so the page is opened
        // again just when the kind changes. The four RTSP rows use the page that is already open,
        // and the fifth row, MJPEG, opens a new one.
        if (type != std::exchange(shown, type)) {
            app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = type});
            app.Type("tbName", "Yard");
        }
        app.Type("tbAddress", sAddress);
        expectRefusal(QString("The address is not valid. It should look like this:\n") + sExample,
                      sAddress.contains("abc") ? "save-refused" : "");
    }

    app.Open(PageId::AddEditDevice, AddEditParameters{});
    EXPECT_THAT(SetUpAt(app, camera.device.Address()), Says("Congratulations!"));
    // The set-up worked but filled in no name, so that is still asked for.
    expectRefusal(kNoName);
    app.Type("tbName", "Gate");
    app.Type("tbAddress", "127.0.0.1:0");
    expectRefusal("The address is not valid. It should look like this:\ncamera.example.com");
    app.Type("tbAddress", camera.device.Address());
    app.Click("cbRTSP_OverwritePort");
    // Text that is no number takes no port from what was typed before it.
    for (const char* sPort : {"-5", "0", "70000", "8554", "abc", "8554", ""}) {
        app.Type("tbRTSPPort", sPort);
        // The valid port is typed before "abc" and again before the empty text. If the page kept
        // the last good number when it could not read a new one, both would be saved as 8554 and
        // not refused.
        if (sPort == std::string("8554")) {
            app.Click("tbName");  // it is taken when the box loses the focus
            continue;
        }
        expectRefusal(kBadPort, sPort == std::string("-5") ? "save-refused-port" : "");
    }
    app.Type("tbRTSPPort", "8554");
    const auto saved = Save(app);
    EXPECT_EQ(saved->sName, "Gate");
    EXPECT_EQ(saved->iONVIF_RTSP_OverwritePort, 8554);
}

// Follows the address through a whole round for each kind: typed on a new camera, saved, shown
// when the camera is opened for editing, changed there and saved again.
TEST(Saving, KeepsTheOutgoingAudioAddressOfEveryKindThatOffersIt) {
    const std::pair<NVTType, QString> kinds[] = {{NVTType::RTSP, "rtsp://127.0.0.1:9/live"},
                                                 {NVTType::MJPEG, "http://127.0.0.1:9/video"}};
    AppDriver app;
    for (const auto& [type, sAddress] : kinds) {
        SCOPED_TRACE(sAddress.toStdString());
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = type});
        app.Type("tbName", "Yard");
        app.Type("tbAddress", sAddress);
        app.Type("tbAudioOutput", "http://127.0.0.1:9/talk");
        const auto saved = Save(app);
        EXPECT_EQ(saved->sUriAudioOutput, "http://127.0.0.1:9/talk");

        OpenForEditing(app, *saved);
        EXPECT_EQ(app.Text("tbAudioOutput"), "http://127.0.0.1:9/talk");
        if (type == NVTType::MJPEG) Screenshots(app, "mjpeg-edit");
        app.Type("tbAudioOutput", "http://127.0.0.1:9/speaker");
        EXPECT_EQ(Save(app)->sUriAudioOutput, "http://127.0.0.1:9/speaker");
    }
}

TEST(TalkTest, SendsTheMicrophoneUntilItIsClosedOrThePageIsLeft) {
    ToneMicrophones microphones;
    Peer speaker("talk_peer");
    AppDriver app;
    OpenFromHub(app, "btRTSP");
    // A blank is treated like no address, and the message comes before the microphone is needed.
    app.Type("tbAudioOutput", " ");
    app.Click("abbTalk");
    EXPECT_EQ(app.TakeMessage(), "Please enter the outgoing audio URL first.");

    app.Type("tbAudioOutput", QString("http://127.0.0.1:%1/talk").arg(speaker.Port()));
    for (const char* sButton : {"abbCloseAudioTest", "btBack"}) {
        // The peer keeps the talks of both rounds, so the new one is recognised by the count going
        // up.
        const auto iTalks = speaker.Call("talks").size();
        app.Click("abbTalk");
        ASSERT_TRUE(WaitFor([&] {
            const auto talks = speaker.Call("talks");
            // Both ends are checked: the peer has received sound, and the level bar has a width
            // because the microphone delivers some.
            return talks.size() > iTalks && talks.back().at("body") != "" && app.Find("pbAudioLevel")->width() > 0;
        }));
        app.Reach(app.Find("abbCloseAudioTest"));
        app.Screenshot("talk");
        app.Click(sButton);
        // Closing the test and leaving the page must both release the microphone, or it would stay
        // in use while nobody is talking.
        EXPECT_TRUE(WaitFor([&] { return microphones.iOpen == 0; }));
    }
}

TEST(Help, OnlyStreamAddressesCanBeLookedUp) {
    // With the database address set, the kind of device is all that can decide whether the button
    // is shown.
    Utility::SetSettingValue("CameraDatabaseAddress", QString("cameras.example"));
    AppDriver app;
    for (const auto& [type, bLookUp] : {std::pair{NVTType::ONVIF, false}, std::pair{NVTType::RTSP, true},
                                        std::pair{NVTType::MJPEG, true}, std::pair{NVTType::QUARNEL, false}}) {
        app.Open(PageId::AddEditDevice, AddEditParameters{.nvttype = type});
        EXPECT_EQ(app.IsShown("btURLLookup"), bLookUp) << ToString(type).toStdString();
    }
}

TEST(Help, OpensOnlyWhatIsSetConfirmedAndOnTheWeb) {
    FakeDesktop desktop;
    AppDriver app;
    OpenFromHub(app, "MJPEG");
    app.Find("tbAddress");
    EXPECT_FALSE(app.IsShown("btURLLookup"));  // without its address

    Utility::SetSettingValue("CameraDatabaseAddress", QString("cameras.example"));
    app.Open(PageId::AddEditDevice, AddEditParameters{.mode = AddEditParameters::Mode::Add, .nvttype = NVTType::MJPEG});
    app.Click("btURLLookup");
    // The answer is no here and yes the next time. The list at the end holds one launch, so the
    // declined question has opened nothing.
    EXPECT_THAT(app.Answer(false), Says("Please look for MJPEG  URL for your model"));
    app.Click("btURLLookup");
    app.Answer(true);
    ASSERT_TRUE(WaitFor([&] { return !desktop.launched.empty(); }));

    // The parts of the page are put together without the page, so that addresses can be set which
    // a camera would have to report. Form and set-up are passed by reference and must outlive the
    // links.
    const auto form = std::make_shared<CameraForm>();
    const auto setup = std::make_shared<ONVIFSetup>(form);
    const StreamTest test(form, setup);
    AddressLinks links(*form, *setup, test);
    // Neither a file nor a network share is a web address, so the two clicks below must launch
    // nothing.
    setup->sONVIFSnapshotURL = "file:///etc/passwd";
    setup->sWebURL = "smb://camera";
    links.btOpenONVIFSnapshotURL_Click();
    links.btOpenWebURL_Click();
    EXPECT_THAT(desktop.launched, testing::ElementsAre(QUrl("http://cameras.example/sources.aspx")));

    app.Click("abbMailLog");
    EXPECT_THAT(app.Text("ucTextForEmail/tbText"), Says("Device type: MJPEG"));
    EXPECT_THAT(desktop.sClipboardText, Says("Device type: MJPEG"));
}

TEST(Opening, AnUnknownModeGoesBackOrSaysThatItCannot) {
    // Driver is used here and not AppDriver, so the add/edit page is the first one opened and
    // there is no page to go back to. That gives the second message.
    Driver app(AllPages());
    // The cast makes a mode that the page does not know, which none of the normal ways into the
    // page would pass.
    app.Open(PageId::AddEditDevice, AddEditParameters{.mode = static_cast<AddEditParameters::Mode>(9)});
    EXPECT_EQ(app.TakeMessage(), "Unknown type of action for this Add/Edit page.  Please report this error");
    EXPECT_EQ(app.TakeMessage(),
              "Sorry, Windows somehow does not allow going back. This should never happen. Could you try again?  If it "
              "keeps failing, please report this to us.");

    // The same again with a page behind it: now going back works, so the first message is followed
    // by a return to About.
    app.Open(PageId::About);
    app.Open(PageId::AddEditDevice, AddEditParameters{.mode = static_cast<AddEditParameters::Mode>(9)});
    EXPECT_TRUE(app.TakeMessage().startsWith("Unknown type of action"));
    EXPECT_TRUE(app.WaitForPage(PageId::About));
}

}  // namespace
