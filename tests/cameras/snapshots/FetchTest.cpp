/*
 * Checks how a still picture's address is chosen and how the picture is then fetched from web
 * servers, MJPEG streams and ONVIF devices. The tests run the asynchronous calls to their end with
 * Await and compare the bytes or picture size that come back. Where the number of requests or the
 * use of the password matters, they also read what the simulated server recorded. The ONVIF tests
 * pair a simulated device with a hand-filled model of it, and that model is reused between
 * pictures because it carries what an earlier one learned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "core/Log.h"
#include "platform/Async.h"
#include "platform/logins/LogInRefusals.h"
#include "support/ExpectedReports.h"
#include "support/MjpegServer.h"
#include "support/Refusals.h"
#include "support/SimulatedDevice.h"
#include "support/Wait.h"
#include "support/WebServer.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The type defaults to RTSP, so a plain call tests the single-picture path; the stream tests pass
// an MJPEG type explicitly.
QByteArray Fetch(const QUrl& uri, NVTType type = NVTType::RTSP) {
    return Await(IPCameraUtility::GetSnapshotAsync(uri, "admin", "secret", type));
}

// The capital letters, the space before the equals sign and the line break after it are
// deliberate: the search for the image address has to cope with all three.
std::string PageWith(const QString& sSource) {
    return "<html><IMG SRC =\n\"" + sSource.toStdString() + "\" alt=\"\"></html>";
}

TEST(SnapshotAddress, DependsOnTheKindOfCamera) {
    const struct {
        NVTType type;
        QString sAddress;
        QString sUriSnapshot;
        QString sExpected;
    } cases[] = {
        {NVTType::MJPEG, "http://h/video?a=1", "http://h/jpg", "http://h/video?a=1"},
        {NVTType::MJPEG, "no address", {}, {}},
        {NVTType::QUARNEL, "h:8080", {}, "http://h:8080/mjpeg"},
        {NVTType::RTSP, "rtsp://h/main", "http://h/jpg", "http://h/jpg"},
        {NVTType::RTSP, "rtsp://h/main", {}, {}},
        {NVTType::ONVIF, "h", "http://h/jpg", {}},
        {NVTType::LEGACY, "h", "http://h/jpg", {}},
    };
    for (const auto& [type, sAddress, sUriSnapshot, sExpected] : cases) {
        const auto camera = std::make_shared<NVTInfo>();
        camera->mvtTye = type;
        camera->sAddress = sAddress;
        camera->sUriSnapshot = sUriSnapshot;
        EXPECT_EQ(Await(IPCameraUtility::GetCameraSnapshotURL(camera)).toString(), sExpected);
    }
}

// The relative name "image" on /a/page leads to /a/image, which wants Digest. Its body is a page
// again, naming "third", and comes back unchanged, which proves that only one step is followed.
// The page with 2000 extra spaces is too large to be searched and is returned as if it were the
// picture.
TEST(SnapshotFetch, FollowsOneImageAddressOfASmallPage) {
    WebServer camera;
    const std::string sLargePage = PageWith("image") + std::string(2000, ' ');
    camera.Route("/a/page", {{"body", PageWith("image")}});
    camera.Route("/a/image", {{"body", PageWith("third")}, {"auth", {"digest"}}, {"password", "secret"}});
    camera.Route("/a/large", {{"body", sLargePage}});
    camera.Route("/byte", {{"body", "x"}});
    camera.Route("/file", {{"body", PageWith("file:///etc/passwd")}});
    camera.Route("/empty");

    EXPECT_EQ(Fetch(camera.Url("/a/page")).toStdString(), PageWith("third"));
    EXPECT_EQ(Fetch(camera.Url("/a/large")).toStdString(), sLargePage);
    EXPECT_EQ(Fetch(camera.Url("/byte")), "x");
    // A page must not lead to a local file, and an empty or failed answer gives empty bytes, not
    // an error.
    for (const char* path : {"/file", "/empty", "/missing"}) EXPECT_EQ(Fetch(camera.Url(path)), "") << path;
}

TEST(SnapshotFetch, ASecondHostNeverSeesTheCredentials) {
    WebServer camera;
    // The second server listens on another loopback address, so it differs from the camera by host
    // and not just by port.
    WebServer other(nlohmann::json{{"host", "127.0.0.2"}});
    other.Route("/open", {{"body", "picture"}});
    other.Route("/asking", {{"auth", {"basic", "digest"}}, {"password", "secret"}, {"body", "picture"}});
    QUrl uri = camera.Url("/jpg");
    uri.setUserInfo("admin:secret");

    for (const auto& [sPath, expected] : {std::pair{"/open", "picture"}, {"/asking", ""}}) {
        const QString sOther = other.Url(sPath).toString();
        // Three ways lead to the other host: a full address, an address without its scheme
        // (cutting the five characters of "http:" leaves "//host..."), and a redirect.
        for (const nlohmann::json& route : std::vector<nlohmann::json>{
                 {{"body", PageWith(sOther)}},
                 {{"body", PageWith(sOther.sliced(strlen("http:")))}},
                 {{"status", 302}, {"headers", {{"Location", sOther.toStdString()}}}},
             }) {
            camera.Route("/jpg", route);
            EXPECT_EQ(Fetch(uri), expected) << route;
        }
    }
    // Two paths times three routes need at least six requests. Without this check the loop below
    // would also pass if nothing had reached the other host.
    EXPECT_GE(other.Requests().size(), 6u);
    for (const WebRequest& request : other.Requests()) EXPECT_EQ(request.Header("Authorization"), "");
    // The camera's own address carries a user name and password, yet they stay unsent because this
    // route never asks for them.
    for (const WebRequest& request : camera.Requests()) EXPECT_EQ(request.Header("Authorization"), "") << "not asked";
}

TEST(SnapshotFetch, GivesUpOnAnAnswerThatDoesNotEnd) {
    WebServer camera;
    // If the 65,536 byte body is sent 1,048,576 times, the answer is 64 GiB, so the fetch has to
    // stop by itself long before the end. It then gives nothing, not the part received.
    camera.Route("/huge", {{"body", std::string(1 << 16, 'x')}, {"repeat", 1 << 20}});
    camera.Route("/stalled", {{"body", "x"}, {"then_stall", true}});
    MjpegServer stream;
    EXPECT_EQ(Fetch(camera.Url("/huge")).size(), 0);

    // Scaled only after the /huge fetch, so that one runs at normal time. The two fetches below
    // depend on a time limit.
    SetTimeScale(0.01);
    EXPECT_EQ(Fetch(camera.Url("/stalled")), "");
    // Fetched with the default RTSP type, an endless stream is not searched for a frame and ends
    // as a failure.
    EXPECT_EQ(Fetch(stream.Url()), "");
    // The server may notice a closed connection a little later than the fetch returns, so the
    // counts are waited for, not read once.
    EXPECT_TRUE(WaitFor([&] { return camera.OpenConnections() == 0 && stream.OpenStreams() == 0; }));
}

TEST(SnapshotFetch, TakesTheFirstFrameOfAStreamAndClosesIt) {
    MjpegServer camera(nlohmann::json{{"authentication", "digest"}});
    EXPECT_EQ(QImage::fromData(Fetch(camera.Url(), NVTType::QUARNEL)).size(), QSize(320, 240));
    EXPECT_TRUE(WaitFor([&] { return camera.OpenStreams() == 0; }));
    EXPECT_EQ(Fetch(camera.Url("/status/404"), NVTType::MJPEG), "");
    EXPECT_EQ(Fetch({}, NVTType::MJPEG), "");
}

/// A camera that reports its services on a host that only its own network knows.
nlohmann::json BehindForwarding(const char* sSnapshotAuthentication = "basic") {
    return {{"variant", "media2"},
            {"clock_offset", 3600},
            {"reported_address", "10.9.8.7:80"},
            {"snapshot_authentication", sSnapshotAuthentication}};
}

// Both services carry the unreachable host, so a request arrives only if the code under test puts
// od->sAddress in its place. The older Media service is listed first, yet the tests expect Media2
// to be asked first: the order in the list must not decide.
std::shared_ptr<ONVIFDevice> ModelOf(SimulatedDevice& device) {
    const auto od = std::make_shared<ONVIFDevice>();
    od->sAddress = device.Address();
    for (const auto& [sName, sPath] : {std::pair{"media", "ver10"}, {"media2", "ver20"}}) {
        auto& service = od->services.emplace_back();
        service.Namespace = QString("http://www.onvif.org/%1/media/wsdl").arg(sPath);
        service.XAddr = device.ServiceAddress(sName).replace(device.Address(), "10.9.8.7");
    }
    od->profileSingleView = od->aPofile.emplace_back();
    // The viewed profile, the profile list and the media profiles have to agree on the token,
    // since the snapshot's address is asked for by it.
    od->profileSingleView->token = od->aPofile[0].token = od->aMediaProfiles.emplace_back().token = "main";
    return od;
}

struct OnvifSnapshot : testing::Test {
    explicit OnvifSnapshot(const char* sSnapshotAuthentication = "basic")
        : device(BehindForwarding(sSnapshotAuthentication)) {}

    // A failed snapshot gives no bytes, hence a null QImage whose size is empty. Tests can
    // therefore check for failure with isEmpty().
    QSize Take() {
        const auto picture = Await(Snapshot::TakeONVIFSnapshotAsync(od, device.kUser, device.kPassword, steps));
        return QImage::fromData(picture).size();
    }

    // Has to stay declared before od: members are initialised in this order, and ModelOf reads the
    // address of the running device.
    SimulatedDevice device;
    const std::shared_ptr<ONVIFDevice> od = ModelOf(device);
    SimpleLogger steps{"Snapshot"};
};

TEST_F(OnvifSnapshot, AsksForTheAddressOnceAndMovesItToTheCamerasHost) {
    EXPECT_EQ(Take(), QSize(640, 360));
    EXPECT_EQ(Take(), QSize(640, 360));
    // Each of the two pictures takes two Snapshot requests, one without credentials and one that
    // answers the Basic challenge. The time and the address are asked for during the first picture
    // only.
    EXPECT_THAT(device.Operations(),
                ElementsAre("GetSystemDateAndTime", "GetSnapshotUri", "Snapshot", "Snapshot", "Snapshot", "Snapshot"));
    EXPECT_EQ(device.Requests("media2.GetSnapshotUri").size(), 1u);
    // Basic goes only where it is asked for.
    std::vector<bool> credentials;
    for (const auto& request : device.Requests("Snapshot")) credentials.push_back(request.bHasCredentials);
    EXPECT_THAT(credentials, ElementsAre(false, true, false, true));
}

TEST_F(OnvifSnapshot, FallsBackToTheMediaServiceAndRemembersNoFailure) {
    ExpectedReports reports;
    // The first picture uses up two refusals, one at Media2 and one at Media. The second meets the
    // third refusal at Media2 and then succeeds at Media, which makes two requests there in total.
    device.Refuse({"GetSnapshotUri", 3});
    EXPECT_TRUE(Take().isEmpty());
    EXPECT_TRUE(steps.GetLog().contains("Snapshot is not supported by this ONVIF device."));
    EXPECT_EQ(Take(), QSize(640, 360));
    EXPECT_EQ(device.Requests("media.GetSnapshotUri").size(), 2u);

    device.ClearRequests();
    // A profile token that the model does not know ends without a single request to the device.
    EXPECT_EQ(Await(IPSecurity::GetSnapshotURLAsync(od, "unknown", device.kUser, device.kPassword)), "");
    EXPECT_THAT(device.Operations(), ElementsAre());
}

/// Cameras that answer a plain HTTP address with Digest.
struct OnvifSnapshotWithDigest : OnvifSnapshot {
    OnvifSnapshotWithDigest() : OnvifSnapshot("digest") {}
};

// Three pictures take four requests: the first is challenged and repeated, the others send their
// credentials at once.
TEST_F(OnvifSnapshotWithDigest, TheSnapshotsThatFollowUseTheAcceptedNonce) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Take(), QSize(640, 360));
    std::vector<bool> credentials;
    for (const auto& request : device.Requests("Snapshot")) credentials.push_back(request.bHasCredentials);
    EXPECT_THAT(credentials, ElementsAre(false, true, true, true));
    EXPECT_THAT(device.Complaints(), ElementsAre("Snapshot: wrong user name or password")) << "only the first asks";
}

TEST_F(OnvifSnapshotWithDigest, TriesAFailedHttpsAddressOnTheOnvifPort) {
    // With the address already in the model, GetSnapshotUri is not called, so the first recorded
    // request is the snapshot itself. Path and query must survive the change of scheme and port.
    od->muSnapShot.emplace().Uri = "https://127.0.0.1/snapshot/main.jpg?a=1";
    EXPECT_EQ(Take(), QSize(640, 360));
    EXPECT_EQ(device.Requests().at(0).sPath, "/snapshot/main.jpg?a=1");

    // Without a port in the address there is no separate ONVIF port to try, so the HTTPS failure
    // stands and the log says why.
    od->sAddress = "127.0.0.1";
    EXPECT_TRUE(Take().isEmpty());
    EXPECT_TRUE(steps.GetLog().contains("ONVIF port is the regular HTTP port"));
}

/// A User-level account that may not ask for the snapshot's address, at a device that tells what it is to anyone: the
/// tile refreshes of a fresh run, the first requests with the password, find no refusal of it.
TEST(OnvifSnapshotOfAUserLevelAccount, IsNeverTakenForAWrongPassword) {
    // Needed before the first request, because the last check searches the log for a refusal.
    PCLUtility::StartLogging();
    nlohmann::json options = BehindForwarding();
    options.update({{"rights", "user"}, {"open_device_information", true}});
    SimulatedDevice device(options);
    const auto od = ModelOf(device);
    // ModelOf lists the two Media services only; the device service is added for this test, at the
    // same unreachable host.
    od->services.emplace_back().Namespace = "http://www.onvif.org/ver10/device/wsdl";
    od->services.back().XAddr = device.ServiceAddress("device").replace(device.Address(), "10.9.8.7");
    SimpleLogger steps{"Snapshot"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Await(Snapshot::TakeONVIFSnapshotAsync(od, device.kUser, device.kPassword, steps)).isEmpty()) << i;
    // Asked once at each Media service: the account lacks the right, which is not asked again. A refusal taken for a
    // wrong password would be asked again at the next refresh.
    EXPECT_EQ(device.Count("media2.GetSnapshotUri").iRequests, 1);
    EXPECT_EQ(device.Count("media.GetSnapshotUri").iRequests, 1);
    EXPECT_EQ(device.Count().iRefused, 0);
    EXPECT_EQ(RefusalsOf(
                  LogInRefusals::LogInOf(QUrl(device.ServiceAddress("media")), device.kUser, device.kPassword).account),
              0);
    EXPECT_THAT(PCLUtility::GetLog().toStdString(), Not(HasSubstr("refused the user name or password")));
}

// Unlike an address that the device itself gave as plain HTTP, this one started as HTTPS. After
// the fallback, a Basic challenge must stay unanswered, since Basic would send the password
// readably.
TEST(OnvifSnapshotOverHttp, GivesThePasswordOnlyToDigestAfterHttpsFailed) {
    PCLUtility::StartLogging();
    SimulatedDevice device(BehindForwarding("basic"));
    const auto od = ModelOf(device);
    od->muSnapShot.emplace().Uri = "https://127.0.0.1/snapshot/main.jpg";
    SimpleLogger steps("Snapshot");
    EXPECT_EQ(Await(Snapshot::TakeONVIFSnapshotAsync(od, device.kUser, device.kPassword, steps)), "");
    // An assertion that ends the test, because the next line indexes the list.
    ASSERT_EQ(device.Requests("Snapshot").size(), 1u);
    EXPECT_FALSE(device.Requests("Snapshot")[0].bHasCredentials);
    EXPECT_THAT(PCLUtility::GetLog().toStdString(), testing::HasSubstr("Basic authentication refused"));

    // The same on a web page that names its picture by a plain HTTP address.
    WebServer secure(nlohmann::json{{"tls", true}});
    secure.TrustCertificate();
    const auto sPicture = device.Address() + "/snapshot/main.jpg";
    secure.Route("/page", {{"body", PageWith("http://" + sPicture)}});
    EXPECT_EQ(Await(Snapshot::GetSnapshotTupleAsync(secure.Url("/page"), device.kUser, device.kPassword)), "");
    // The count includes the request from the first half, so the page's picture was asked for
    // exactly once and is at index 1.
    ASSERT_EQ(device.Requests("Snapshot").size(), 2u);
    EXPECT_FALSE(device.Requests("Snapshot")[1].bHasCredentials);
}

}  // namespace
