/*
 * Drives the main page and its camera tiles against simulated cameras on the local host. Some
 * tests run the app through a driver, click on tiles and wait for what they show; others call
 * TileRefresh directly on a DeviceItem that wraps a camera record. Cameras are listed before the
 * app starts, so that the first arrival finds them. The log-in tests count what reached the
 * server, because a camera's tile, its stream and its set-up draw on a shared allowance of
 * LogInRefusals::kMax refused tries, which has to survive a restart.
 */
#include <gtest/gtest.h>
#include <QQuickWindow>
#include <QTest>

#include "cameras/CredentialRefusals.h"
#include "cameras/list/ListFiles.h"
#include "cameras/snapshots/Snapshot.h"
#include "controls/AppWindow.h"
#include "core/App.h"
#include "core/Log.h"
#include "core/Reviews.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "driver/AppDriver.h"
#include "driver/CameraRecords.h"
#include "pages/home/MainPage.h"
#include "pages/home/tiles/TileRefresh.h"
#include "platform/DigestAuthenticationHeader.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/HttpAuthentication.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/mjpeg/MJPEG.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/MjpegServer.h"
#include "support/Refusals.h"
#include "support/SetUpCamera.h"

namespace {

using Dot = DeviceItem::Dot;
using Utility::GetOrSetDefaultSettingValue;
using Utility::SetSettingValue;

// The tile must carry an item, since the pointer is dereferenced at once. The page owns the item
// and may replace it, so the tests look it up anew for each check instead of keeping the
// reference.
DeviceItem& Tile(Driver& app, int index) {
    return *app.Find("tile" + QString::number(index))->property("item").value<DeviceItem*>();
}

// A property that is unset or holds something other than an image converts to a null QImage, which
// counts as no picture.
bool HasPicture(const DeviceItem& tile) {
    return !tile.property("bmp").value<QImage>().isNull();
}

bool HasPicture(Driver& app, int index) {
    return HasPicture(Tile(app, index));
}

// Waits until the entry is gone, so that the next click does not land on a menu that is still
// closing. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
void Choose(Driver& app, const QString& sTile, const QString& sEntry) {
    app.Click(sTile + "/btTileMenu");
    app.Click(sEntry);
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown(sEntry); }));
}

// Polls the file and not the list in memory, so it succeeds only once a save has reached the disk.
// The names are compared in order, as in "c a b".
bool StoredNamesBecome(const QString& sNames) {
    return WaitFor([&] { return NamesOf(CamerasIn(DataFile())) == sNames; });
}

// Makes a record with little more than a name, an address and the simulated device's credentials.
// The pending flag leaves the rest to the page's set-up in the background.
std::shared_ptr<NVTInfo> PendingCamera(const QString& sName, const QString& sAddress) {
    const auto camera =
        std::make_shared<NVTInfo>(sName, "", "", sAddress, SimulatedDevice::kUser, SimulatedDevice::kPassword);
    camera->mvtTye = NVTType::ONVIF;
    camera->bONVIFInfoPending = true;
    return camera;
}

/// Leaves the main page and comes back to it.
void GoAwayAndBack(Driver& app) {
    // The main page is reached again by going back, which unlike a new arrival leads to no start
    // page, but tries pending set-ups again and may ask for a review.
    app.Click("btAbout");
    app.Click("btBack");
}

TEST(MainPage, TilesShowSnapshotsAndWhetherTheirCamerasAnswer) {
    SetSettingValue(Settings::WiFiTileUpdateInterval, 1);
    SimulatedDevice device;
    MjpegServer server({{"colour", "blue"}, {"width", 640}});
    // The test relies on nothing listening on port 9 of the local host, so this address stands for
    // a camera that is switched off.
    const QUrl dead("rtsp://127.0.0.1:9/stream");
    const auto withSnapshots = StreamCamera("Garage", NVTType::RTSP, dead);
    // The snapshot address answers although the stream address does not. That is enough for a
    // picture and a green dot at index 2.
    withSnapshots->sUriSnapshot = server.SnapshotUrl().toString();
    const auto inactive = StreamCamera("Attic", NVTType::RTSP, dead);
    inactive->bActive = false;
    // A default record with nothing but a name has neither type nor address to work with, and ends
    // as LEGACY with a red dot.
    const auto legacy = std::make_shared<NVTInfo>();
    legacy->sName = "<b>An old record with a rather long name</b>";
    // The MJPEG server accepts connections on this port but is no RTSP server. The dot at index 3
    // turns green because the port answers, and no picture is waited for.
    const QUrl portOnly(QString("rtsp://127.0.0.1:%1/stream").arg(server.Port()));
    ListCameras({SetUpCamera(device, "Front door"), StreamCamera("Garden", NVTType::MJPEG, server.Url()), withSnapshots,
                 StreamCamera("Yard", NVTType::RTSP, portOnly), inactive, StreamCamera("Shed", NVTType::RTSP, dead),
                 legacy});

    AppDriver app;
    // The dots are compared only after the last two tiles have settled and the first three have
    // their pictures, since before that a dot may still show an earlier state.
    ASSERT_TRUE(WaitFor([&] { return Tile(app, 6).sStatus() == "LEGACY" && Tile(app, 5).brushStatus() == Dot::Red; }));
    ASSERT_TRUE(WaitFor([&] { return HasPicture(app, 0) && HasPicture(app, 1) && HasPicture(app, 2); }));
    const std::vector dots{Dot::Green, Dot::Green, Dot::Green, Dot::Green, Dot::Gray, Dot::Red, Dot::Red};
    for (int i = 0; i < std::ssize(dots); ++i) EXPECT_EQ(Tile(app, i).brushStatus(), dots[i]) << i;
    // Samples the rendered tile, so it sees that the picture is drawn and not merely held by the
    // item. The server sends blue, hence more than 200 of 255.
    EXPECT_GT(app.ColorAt(app.Find("tile1/imgSnapshot")).blue(), 200);
    EXPECT_EQ(app.Text("tile0/tbType"), "ONVIF PTZ A");
    EXPECT_EQ(app.Text("tile1/tbType"), "Generic MJPEG");
    EXPECT_FALSE(app.IsShown("tbTip"));
    app.Screenshot("main");
    app.Resize(640, 480);
    app.Screenshot("main-small");
    app.Click("tile0/btTileMenu");
    app.Reach(app.Find("mfiEdit"));
    app.Screenshot("main-small-menu");
}

TEST(MainPage, TilesAreRefreshedWhenAnOlderVersionLeftANegativeInterval) {
    // Both intervals are made negative, so the outcome does not depend on the kind of connection
    // that the machine running the test reports.
    SetSettingValue(Settings::WiFiTileUpdateInterval, -5);
    SetSettingValue(Settings::CellularTileUpdateInterval, -5);
    MjpegServer server({{"colour", "blue"}});
    ListCameras({StreamCamera("Garden", NVTType::MJPEG, server.Url())});
    AppDriver app;
    EXPECT_TRUE(WaitFor([&] { return HasPicture(app, 0); }));
    // The bad value is not just passed over for this run: the stored -5 has been replaced by 2.
    EXPECT_EQ(Utility::PeekSettingValue(Settings::WiFiTileUpdateInterval), 2);
}

TEST(MainPage, AnEditedCameraShowsNoPictureFromWhereItTookThemBefore) {
    SetSettingValue(Settings::WiFiTileUpdateInterval, 1);
    MjpegServer other({{"colour", "blue"}, {"width", 640}});
    const auto camera = StreamCamera("Garage", NVTType::RTSP, QUrl("rtsp://127.0.0.1:9/stream"));
    camera->sUriSnapshot = other.SnapshotUrl().toString();
    ListCameras({camera});
    AppDriver app;
    ASSERT_TRUE(WaitFor([&] { return HasPicture(app, 0); }));
    // Goes from the tile's menu through the edit page to Save, and returns once the main page is
    // back, so that the checks after it meet the saved record.
    const auto edit = [&](std::initializer_list<std::pair<const char*, const char*>> entries) {
        Choose(app, "tile0", "mfiEdit");
        ASSERT_TRUE(app.WaitForPage(PageId::AddEditDevice));
        for (const auto& [sBox, sText] : entries) app.Type(sBox, sText);
        app.Click("btSave");
        ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    };
    // Looks up the snapshot kept on disk, which is separate from the picture that the tile holds
    // in memory; an edit that moves the camera has to clear both.
    const auto stored = [&] { return Await(Snapshot::GetLastSnapshotFileAsync(camera->sID())); };

    // A new name does not change where the pictures come from, so the shown picture and the stored
    // one both stay.
    edit({{"tbName", "Gate"}});
    EXPECT_TRUE(WaitFor([&] { return HasPicture(app, 0); }));
    EXPECT_FALSE(stored().isEmpty());

    edit({{"tbAddress", "rtsp://127.0.0.1:9/other"}, {"tbSnapshotAddress", ""}});
    // Counted after the save has finished, so that requests made up to then are not held against
    // the edited camera.
    const auto iAsked = other.Requests().size();
    ASSERT_TRUE(WaitFor([&] { return Tile(app, 0).brushStatus() == Dot::Red; }));  // refreshed from the new place
    EXPECT_FALSE(HasPicture(app, 0));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(other.Requests().size(), iAsked);
    app.Screenshot("main-edited-camera");
}

TEST(MainPage, ASnapshotThatArrivesOnlyAfterAnEditMovedTheCameraIsNotKept) {
    // The delay keeps the answer back long enough for the loop below to change the record while
    // the request is under way.
    MjpegServer slow({{"colour", "blue"}, {"width", 640}, {"delay", 1}});
    const auto camera = StreamCamera("Garage", NVTType::RTSP, QUrl("rtsp://127.0.0.1:9/stream"));
    const QString sSnapshots = slow.SnapshotUrl().toString();
    camera->sUriSnapshot = sSnapshots;
    ListCameras({camera});
    // The refresh and the change below both use the record found in the list, because that is the
    // one that a Save alters.
    const auto listed = TheList()->Find(camera->gID);
    // The moved case has to come first, while no snapshot is stored yet. After the other case a
    // file exists, and an empty result could no longer show that a late picture was dropped. The
    // second pass shows that the same slow answer is kept when nothing has changed.
    for (const bool bMoved : {true, false}) {
        listed->sUriSnapshot = sSnapshots;
        auto refresh = TileRefresh::GetSnapshotAndUpdateTile(std::make_shared<DeviceItem>(listed));
        // The server has logged the request but not yet answered it: one request in the first
        // pass, two in all by the second. An address cleared before this point would keep the
        // request from being made, and nothing would arrive late.
        ASSERT_TRUE(WaitFor([&] { return slow.Requests().size() == (bMoved ? 1u : 2u); }));
        if (bMoved) listed->sUriSnapshot.clear();  // as Save leaves the listed record
        Await(std::move(refresh));
        EXPECT_EQ(Await(Snapshot::GetLastSnapshotFileAsync(camera->sID())).isEmpty(), bMoved);
    }
}

/// A listed RTSP camera whose snapshots come from `server`, with a password that it does not take.
std::shared_ptr<NVTInfo> WithWrongPassword(MjpegServer& server) {
    // Stream and snapshots share the server's port, so the online test succeeds and only the
    // log-in can go wrong.
    const auto camera =
        StreamCamera("Garage", NVTType::RTSP, QUrl(QString("rtsp://127.0.0.1:%1/stream").arg(server.Port())));
    camera->sUriSnapshot = server.SnapshotUrl().toString();
    camera->sUserName = "admin";
    camera->sPassword = "wrong";
    ListCameras({camera});
    return camera;
}

TEST(MainPage, ATileAsksNoSnapshotWithCredentialsThatTheCameraRefused) {
    MjpegServer server({{"colour", "blue"}, {"width", 640}});
    const auto camera = WithWrongPassword(server);
    const auto di = std::make_shared<DeviceItem>(camera);
    // Starts the tile as not reachable, so that the green dot expected below can come only from
    // this refresh.
    di->SetReachable(false);
    // Its stream has been refused four times, and its view has said so.
    for (int i = 0; i < LogInRefusals::kMax; ++i)
        LogInRefusals::Attempt::Begin(CredentialRefusals::LogInOf(*camera)).Refused();
    CredentialRefusals::Note(*camera, "Unable to authenticate the user for RTSP.");

    // The online test needs no credentials and still runs. It only connects, which makes no HTTP
    // request, so the dot turns green while the server's request list stays empty.
    Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(di->brushStatus(), Dot::Green) << "the camera is there";

    // Refusals are counted for the password that was tried, so a different one may be used at
    // once, without a call to Forget.
    camera->sPassword = "right";
    Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(MainPage, ARefusedPasswordCostsFourLogInsInAllOverTheTileTheStreamAndARestart) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    // The delay makes the log-ins of the stream and of the tile overlap further down, where they
    // have to share the remaining tries.
    MjpegServer server({{"authentication", "both"}, {"delay", 0.3}});
    const auto camera = WithWrongPassword(server);
    const auto di = std::make_shared<DeviceItem>(camera);

    Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    EXPECT_EQ(di->sStatus(), sRefused);
    EXPECT_TRUE(di->bNotice());  // shown whole
    EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull()) << "one refused log-in leaves three";
    EXPECT_EQ(server.Refusals(), 1);

    // The view's stream and the tile refresh try at the same time, and share what is left.
    bool bStreamRefused = false;
    // The stream runs while the loop below refreshes the tile. One of the four tries is already
    // spent, so both paths together may add three: 1 + 3 = kMax. If each had its own count, the
    // server would see more.
    auto stream = MJPEG::StreamMjpeg(
        server.Url(), camera->sUserName, camera->sPassword, [](const QByteArray&, const QString&, std::int64_t) {}, {},
        [&] { bStreamRefused = true; });
    for (int i = 0; i < 4; ++i) Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    Await(std::move(stream));
    EXPECT_TRUE(bStreamRefused);
    EXPECT_EQ(server.Refusals(), LogInRefusals::kMax);
    // OfSomePath reports a refusal by one of the camera's services, here HTTP. Of, checked next,
    // stays null because the RTSP log-in has not been refused.
    EXPECT_EQ(CredentialRefusals::OfSomePath(*camera), sRefused);
    EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull()) << "its RTSP service has its own try";
    EXPECT_EQ(di->sStatus(), sRefused);

    // A restart keeps the refusal, without the password.
    EXPECT_FALSE(FileSystem::ReadFile(Folders::Config() + "/log-in-refusals.json").contains("wrong"));
    // Drops the HTTP log-in state held in memory, which is how the test imitates a restart within
    // one process. The refusal has to outlast it.
    HttpAuthentication::ForgetAll();
    EXPECT_EQ(CredentialRefusals::OfSomePath(*camera), sRefused);
    // With the allowance spent, a refresh must send nothing at all, and yet the tile must go on
    // saying why it has no new picture.
    const auto asked = server.Requests().size();
    Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    EXPECT_EQ(server.Requests().size(), asked);
    EXPECT_EQ(di->sStatus(), sRefused);

    // The user's refresh of the view gives four more tries in all; so does another password.
    CredentialRefusals::Forget(*camera);
    // Six refreshes are more than the four tries allowed, so the surplus shows that they stop by
    // themselves: 4 refusals from before and 4 new ones make 8.
    for (int i = 0; i < 6; ++i) Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    EXPECT_EQ(server.Refusals(), 2 * LogInRefusals::kMax);
    // The new password has a count of its own, so one more log-in goes out: 4 + 4 + 1 = 9 refusals
    // at the server.
    camera->sPassword = "also wrong";
    EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull());
    Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    EXPECT_EQ(server.Refusals(), 2 * LogInRefusals::kMax + 1);
}

/// An MJPEG camera of `server`, saved with the credentials that the server takes by default.
std::shared_ptr<NVTInfo> MjpegCamera(const QString& sName, MjpegServer& server) {
    const auto camera = StreamCamera(sName, NVTType::MJPEG, server.Url());
    camera->sUserName = MjpegServer::kUser;
    camera->sPassword = MjpegServer::kPassword;
    return camera;
}

/// Plays the camera's stream until it has shown `iPictures` pictures or has been refused.
struct Playing {
    // The callbacks capture `this`, so the object must stay where it is and outlive its task. The
    // tests therefore await the task before the object's scope ends.
    Playing(const NVTInfo& camera, int iPictures)
        : task(MJPEG::StreamMjpeg(
              QUrl(camera.sAddress), camera.sUserName, camera.sPassword,
              [this, iPictures](const QByteArray& picture, const QString&, std::int64_t) {
                  // Empty data is not counted. Once the count reaches iPictures the token is
                  // cancelled and the stream ends; with iPictures = 1 the first picture does it.
                  if (!picture.isEmpty() && ++iShown >= iPictures) stop.Cancel();
              },
              stop, [this] { bRefused = true; })) {}
    // Members are initialised in the order of their declaration, so the task has to stay last: the
    // stream takes the token and may call back while it starts, when the counter and the flag must
    // already exist. On destruction the task goes first.
    CancelToken stop;
    int iShown = 0;
    bool bRefused = false;
    Task<> task;
};

TEST(MainPage, OfTwoCamerasBehindOneAddressWithTheSameCredentialsTheOneThatRefusesCostsFourAndHoldsNothingBack) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    // Strict cameras: a nonce of its own for each challenge, and a count that comes again is refused.
    MjpegServer working({{"authentication", "digest"}, {"fresh_nonce", true}, {"colour", "blue"}});
    MjpegServer refusing({{"authentication", "digest"}, {"fresh_nonce", true}, {"password", "its own"}});
    // Both records hold the same host, user name and password and differ in the port. Refusals
    // therefore have to be counted for host and port together, or the working camera would be held
    // back by the other one.
    const auto good = MjpegCamera("Porch", working);
    const auto bad = MjpegCamera("Gate", refusing);
    ListCameras({good, bad});
    const auto goodTile = std::make_shared<DeviceItem>(good);
    const auto badTile = std::make_shared<DeviceItem>(bad);

    Await(TileRefresh::GetSnapshotAndUpdateTile(goodTile));
    ASSERT_TRUE(WaitFor([&] { return HasPicture(*goodTile); }));
    Playing view(*good, 1000);  // plays on while the other one is refused
    Playing refusedView(*bad, 1);
    // Refreshing the two tiles in turn gives each refusal of the one a chance to disturb the
    // other. Six rounds, with the refused view trying beside them, are more than the four tries
    // allowed.
    for (int i = 0; i < 6; ++i) {
        Await(TileRefresh::GetSnapshotAndUpdateTile(badTile));
        Await(TileRefresh::GetSnapshotAndUpdateTile(goodTile));
    }
    Await(std::move(refusedView.task));
    EXPECT_TRUE(refusedView.bRefused);
    EXPECT_EQ(refusing.Refusals(), LogInRefusals::kMax);
    EXPECT_EQ(badTile->sStatus(), sRefused);
    EXPECT_EQ(CredentialRefusals::Of(*bad), sRefused);

    // The one that plays is not held back: its tile, a view opened again, and after a restart.
    EXPECT_TRUE(CredentialRefusals::Of(*good).isNull());
    EXPECT_NE(goodTile->sStatus(), sRefused);
    // A finished task would mean that the good stream had broken off while its neighbour was being
    // refused.
    EXPECT_FALSE(view.task.isReady());
    Playing again(*good, 3);
    Await(std::move(again.task));
    // Exactly three: after the picture that cancels the stream, no further one may be delivered.
    EXPECT_EQ(again.iShown, 3);
    HttpAuthentication::ForgetAll();  // a new process has no nonce
    // The tile has to log in from the start now, so a growing number of requests shows that the
    // neighbour's refusals do not stop it.
    const auto asked = working.Requests().size();
    Await(TileRefresh::GetSnapshotAndUpdateTile(goodTile));
    EXPECT_GT(working.Requests().size(), asked);
    EXPECT_TRUE(CredentialRefusals::Of(*good).isNull());
    Await(TileRefresh::GetSnapshotAndUpdateTile(badTile));
    // The stream is far from its 1000 pictures, so it is ended by hand. Its callbacks point into
    // `view` and must not run after the test has returned.
    view.stop.Cancel();
    Await(std::move(view.task));
    // The first request after ForgetAll carries no credentials and merely fetches a challenge.
    // That is not a refusal, so the number stays at 0.
    EXPECT_EQ(working.Refusals(), 0);
    EXPECT_EQ(refusing.Refusals(), LogInRefusals::kMax);
}

TEST(MainPage, AnRtspCameraIsNotTheRefusingMjpegCameraOnPortEightyOfItsHost) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    // Port 80 is the one that an HTTP address without a port means, so a log-in derived from the
    // host alone would end up at this server. The test needs the right to listen on so low a port.
    MjpegServer refusing({{"port", 80}, {"authentication", "digest"}, {"password", "its own"}});
    MjpegServer pictures({{"authentication", "digest"}, {"colour", "blue"}});
    const auto gate = MjpegCamera("Gate", refusing);
    // Its stream on 554, the default port, and its snapshots on a port of their own, with the same credentials.
    const auto porch = MjpegCamera("Porch", pictures);
    porch->mvtTye = NVTType::RTSP;
    porch->sAddress = "rtsp://127.0.0.1/stream";
    porch->transportProtocol = onvif::TransportProtocol::TCP;
    porch->sUriSnapshot = pictures.SnapshotUrl().toString();
    ListCameras({gate, porch});
    const auto gateTile = std::make_shared<DeviceItem>(gate);
    const auto porchTile = std::make_shared<DeviceItem>(porch);
    // Spends the neighbour's tries first. Six refreshes give four refusals; without them the
    // checks of the other camera below would prove nothing, hence the ASSERTs.
    for (int i = 0; i < 6; ++i) Await(TileRefresh::GetSnapshotAndUpdateTile(gateTile));
    ASSERT_EQ(refusing.Refusals(), LogInRefusals::kMax);
    ASSERT_EQ(gateTile->sStatus(), sRefused);

    Await(TileRefresh::GetSnapshotAndUpdateTile(porchTile));
    EXPECT_TRUE(WaitFor([&] { return HasPicture(*porchTile); }));
    EXPECT_NE(porchTile->sStatus(), sRefused);
    EXPECT_TRUE(CredentialRefusals::OfSomePath(*porch).isNull());

    // A Refresh of it, or a Save that changed it, gives the tries back at its own services only.
    CredentialRefusals::Forget(*porch);
    // Had the Forget reached the service on port 80 as well, these two refreshes would raise the
    // number of refusals above four.
    for (int i = 0; i < 2; ++i) Await(TileRefresh::GetSnapshotAndUpdateTile(gateTile));
    EXPECT_EQ(refusing.Refusals(), LogInRefusals::kMax);

    // Through the tunnel its HTTP service is the one on the stream's port, not the neighbour's.
    porch->transportProtocol = onvif::TransportProtocol::HTTP;
    const auto services = CredentialRefusals::LogInsOf(*porch);
    // The service has to occur exactly once: one that is listed twice does not count as found.
    const auto has = [&](const char* sService) {
        return std::ranges::count(services, QString(sService), &LogInRefusals::LogIn::sService) == 1;
    };
    // The tunnel carries RTSP over HTTP on the port of the stream. The address names none, so that
    // is 554, the default of RTSP, and not 80, the default of HTTP.
    EXPECT_TRUE(has("http://127.0.0.1:554"));
    EXPECT_FALSE(has("http://127.0.0.1:80"));
}

TEST(MainPage, APasswordChangedOnTheCameraWhileItPlaysCostsFourLogInsInAll) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    MjpegServer server({{"authentication", "digest"}, {"fresh_nonce", true}});
    const auto camera = MjpegCamera("Porch", server);
    ListCameras({camera});
    const auto tile = std::make_shared<DeviceItem>(camera);
    Playing view(*camera, 1000);
    // The stream must have logged in before the tile asks, or there would be no accepted nonce for
    // the tile to use.
    ASSERT_TRUE(WaitFor([&] { return view.iShown > 0; }));
    Await(TileRefresh::GetSnapshotAndUpdateTile(tile));  // with the nonce that the stream's log-in was given
    ASSERT_TRUE(WaitFor([&] { return HasPicture(*tile); }));

    // Reads the nonce from the logged Authorization header. It tells an answer to a new challenge
    // from a request that repeats an older nonce.
    const auto nonceOf = [](const nlohmann::json& request) {
        return DigestAuthenticationHeader::Parameter(QString::fromStdString(request.at("authorization")), "nonce");
    };
    // The last request is the tile's, which was accepted. Its nonce is the one in use before the
    // password changes.
    const QString sAccepted = nonceOf(server.Requests().back());
    // The password changes before the connection is broken off. In the other order a reconnecting
    // stream could still log in with the old one.
    server.Set({{"password", "changed"}});
    server.BreakOff();
    Await(std::move(view.task));
    for (int i = 0; i < 6; ++i) {
        // Stream and tile try side by side in each round, as they do in the running app. The
        // stream is awaited before the round ends, because its callbacks point into this object.
        Playing reopened(*camera, 1);  // as the view's watch starts it again
        Await(TileRefresh::GetSnapshotAndUpdateTile(tile));
        Await(std::move(reopened.task));
    }
    // The camera gives a new nonce with each challenge: the paths that asked with the one that it had taken before
    // were answered with a new one, which judges nothing. Four answers to the nonces that it gave were refused.
    int iRefused = 0;
    for (const auto& request : server.Requests()) {
        // A request with an empty header only fetches a challenge, so like one with the old nonce
        // it says nothing about the password. Each remaining denied request adds 1.
        iRefused += !request.at("accepted") && !request.at("authorization").get<std::string>().empty() &&
                    nonceOf(request) != sAccepted;
    }
    EXPECT_EQ(iRefused, LogInRefusals::kMax);
    // The program's own count has to agree with what the server saw.
    EXPECT_EQ(RefusalsOf(CredentialRefusals::LogInOf(*camera).account), LogInRefusals::kMax);
    EXPECT_EQ(tile->sStatus(), sRefused);
    EXPECT_EQ(CredentialRefusals::Of(*camera), sRefused);
}

TEST(MainPage, ATileSaysWhyBasicWasNotSentInTheClearAfterHTTPSFailed) {
    MjpegServer secure({{"tls", true}, {"authentication", "basic"}});  // its certificate is not trusted
    // Port 80 is where the program asks in the clear once HTTPS has failed, so this server sees
    // what is sent then.
    MjpegServer plain({{"port", 80}, {"authentication", "basic"}});
    const auto camera = WithWrongPassword(secure);
    // The password is the right one here, so the notice on the tile cannot come from a refused
    // log-in.
    camera->sPassword = MjpegServer::kPassword;
    const auto di = std::make_shared<DeviceItem>(camera);

    Await(TileRefresh::GetSnapshotAndUpdateTile(di));
    EXPECT_EQ(di->sStatus(), XRUtils::GetString("the_password_was_not_sent_in_the_clear_"));
    EXPECT_TRUE(di->bNotice());
    // One request went out without credentials and met a Basic challenge, which was left
    // unanswered: Basic only encodes the password, so anyone on the network path could read it.
    ASSERT_EQ(plain.Requests().size(), 1u);
    EXPECT_EQ(plain.Requests()[0].at("authorization"), "");

    // So does the tile of an MJPEG camera, whose snapshot is the first picture of its stream.
    const auto mjpeg = StreamCamera("Porch", NVTType::MJPEG, secure.Url());
    mjpeg->sUserName = MjpegServer::kUser;
    mjpeg->sPassword = MjpegServer::kPassword;
    ListCameras({mjpeg});
    const auto tile = std::make_shared<DeviceItem>(mjpeg);
    Await(TileRefresh::GetSnapshotAndUpdateTile(tile));
    EXPECT_EQ(tile->sStatus(), XRUtils::GetString("the_password_was_not_sent_in_the_clear_"));
    EXPECT_TRUE(tile->bNotice());
    EXPECT_EQ(plain.Requests().back().at("authorization"), "");
}

TEST(MainPage, TheOnlineTestKnowsEachSchemesPort) {
    const std::pair<const char*, quint16> cases[] = {
        {"cam", 80},
        {"cam:8080", 8080},
        {"rtsp://cam/live", 554},
        {"rtsp://u:p@cam:8554/x", 8554},
        {"https://cam/a", 443},
        {"http://cam/a", 80},
    };
    for (const auto& [sAddress, port] : cases) {
        EXPECT_EQ(TileRefresh::OnlineTestTarget(sAddress), std::pair(QString("cam"), port)) << sAddress;
    }
    // An empty address names no host to connect to, and is answered with an exception and not with
    // a default target.
    EXPECT_THROW(TileRefresh::OnlineTestTarget(""), Error);
}

TEST(MainPage, APendingCameraWithAWrongPasswordIsRefusedFourTimesInAllOverReturnsAndARestart) {
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    SimulatedDevice device;
    const auto camera = PendingCamera("Porch", device.Address());
    camera->sPassword = "wrong";
    ListCameras({camera});
    // Counts the denials that the device itself gave. Served requests have an empty sDenial and
    // are left out.
    const auto refused = [&] {
        return std::ranges::count_if(device.Requests(), [](const DeviceRequest& r) { return !r.sDenial.isEmpty(); });
    };
    // The set-up's request for what the device is is refused, at each return until four have been in all, and then
    // it is not asked again.
    const int iSpent = LogInRefusals::kMax;
    {
        // The first app lives in this inner scope and has quit by its end, so the driver made
        // below is a second start on the same stored files.
        AppDriver app;
        ASSERT_TRUE(WaitFor([&] { return refused() >= 1; }));
        ASSERT_TRUE(WaitFor([&] { return Tile(app, 0).sStatus() == sRefused; }));
        // The first arrival costs one try and each of the three returns one more: 1 + 3 = 4.
        for (int i = 0; i < 3; ++i) {
            GoAwayAndBack(app);
            RunFor(1s);
        }
        EXPECT_EQ(refused(), iSpent);
        EXPECT_EQ(Tile(app, 0).sStatus(), sRefused);
        EXPECT_TRUE(Tile(app, 0).bNotice());
        app.Click("tile0");
        EXPECT_EQ(app.TakeMessage(), sRefused) << "it is not being set up";
        ASSERT_TRUE(app.QuitAndWait());
    }
    // Both runs share one process, so what the first one held in memory has to be dropped by hand
    // before the second can pass for a restart.
    IPCameraUtility::ForgetDeviceDictionary();
    AppDriver app;
    ASSERT_TRUE(WaitFor([&] { return Tile(app, 0).sStatus() == sRefused; })) << Tile(app, 0).sStatus().toStdString();
    GoAwayAndBack(app);
    // No event marks that nothing happens. The test lets a second pass, in which a further try
    // would show up in the count.
    RunFor(1s);
    EXPECT_EQ(refused(), iSpent);
    EXPECT_EQ(Tile(app, 0).sStatus(), sRefused);
}

TEST(MainPage, AUserLevelOnvifCameraIsAskedForTheSnapshotAddressThatItMayNotTakeOnceAndNotCalledRefused) {
    const std::pair<const char*, std::function<void(const NVTInfo&)>> cases[] = {
        // The user presses Refresh in its view: the credentials may be tried anew, and they are as right as before.
        {"refreshed", [](const NVTInfo& camera) { CredentialRefusals::Forget(camera); }},
        // The count's file is gone: set aside as damaged, written by an older version, or of another profile.
        {"no file", [](const NVTInfo&) { QFile::remove(Folders::Config() + "/log-in-refusals.json"); }},
    };
    for (const auto& [sCase, anew] : cases) {
        SCOPED_TRACE(sCase);
        SimulatedDevice device{{{"rights", "user"}}};
        const auto camera = SetUpCamera(device, "Camera", true);
        anew(*camera);
        ListCameras({camera});
        const auto tile = std::make_shared<DeviceItem>(camera);
        // The loop runs from 0 to 8, nine refreshes in all, which is more than twice the
        // allowance. If a missing right were counted as a refused log-in, the tries would be used
        // up and the tile would call the camera refused.
        for (int i = 0; i <= 2 * LogInRefusals::kMax; ++i) Await(TileRefresh::GetSnapshotAndUpdateTile(tile));
        // The device knows the user but does not grant this call, so it tallies the denial as
        // unauthorized and not as refused. The program has to draw the same line and leave its
        // count of refusals at 0.
        const SimulatedDevice::Tally asked = device.Count("GetSnapshotUri");
        EXPECT_EQ(asked.iRequests, 1) << "by the set-up or the first refresh, and never again in this run";
        EXPECT_EQ(asked.iUnauthorized, 1);
        EXPECT_EQ(device.Count().iRefused, 0);
        EXPECT_EQ(RefusalsOf(CredentialRefusals::LogInOf(*camera).account), 0);
        EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull());
        EXPECT_NE(tile->sStatus(), XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
    }
    // Nor is a camera behind another port of the host with the same account, which has not been asked yet.
    EXPECT_TRUE(
        CredentialRefusals::Of(QUuid::createUuid(), "127.0.0.1:9", SimulatedDevice::kUser, SimulatedDevice::kPassword)
            .isNull());
}

TEST(MainPage, PendingCamerasAreSetUpInTurnAndADeletedOneStaysDeleted) {
    SimulatedDevice slow;
    SimulatedDevice device;
    // The device holds back this answer until Behave is called, which stops the row of set-ups at
    // the second camera for as long as the checks need.
    slow.Stall({"GetDeviceInformation"});
    ListCameras({PendingCamera("off", "127.0.0.1:9"), PendingCamera("slow", slow.Address()),
                 PendingCamera("good", device.Address())});

    AppDriver app;
    // Cameras are set up one after another, so a request at the second device means that the first
    // has already failed and the third is still waiting. Both can then be checked without further
    // waits.
    ASSERT_TRUE(slow.WaitForRequest("GetDeviceInformation"));
    EXPECT_TRUE(Tile(app, 0).sStatus().startsWith("ONVIF setup error: "));
    EXPECT_EQ(app.Text("tile2/tbStatus"), "Pending ONVIF setup");
    app.Click("tile2");
    EXPECT_EQ(app.TakeMessage(), "The ONVIF device is being setup in the background, please wait.");

    // The camera is deleted while its set-up is under way. When the device answers after Behave,
    // the result must not bring the record back. Two cameras remain, so tile2 disappears and
    // "good" moves to index 1.
    Choose(app, "tile1", "mfiDelete");
    app.Answer(true);
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("tile2"); }));
    slow.Behave();
    ASSERT_TRUE(WaitFor([&] { return HasPicture(app, 1); }));
    const auto stored = CamerasIn(DataFile());
    ASSERT_EQ(NamesOf(stored), "off good");
    // The camera that could not be reached keeps its pending flag and can be tried again, while
    // the one that was set up has lost it.
    EXPECT_TRUE(stored.Values()[0]->bONVIFInfoPending);
    EXPECT_FALSE(stored.Values()[1]->bONVIFInfoPending);
}

TEST(MainPage, ADraggedOrderIsStoredAndSurvivesTheNextSave) {
    StoreCameras("a b c");
    AppDriver app;
    const auto drag = [&](const QString& sFrom, const QString& sTo) {
        app.Drag(app.Reach(app.Find(sFrom)), app.Reach(app.Find(sTo)));
    };
    // The tile for adding is no camera, so dragging it onto the first place must leave the order
    // as it is.
    drag("tileAdd", "tile0");
    EXPECT_EQ(app.Text("tile0/tbName"), "a");
    // Taking the third tile to the first place moves the other two back by one: a b c becomes c a
    // b.
    drag("tile2", "tile0");
    ASSERT_TRUE(StoredNamesBecome("c a b"));
    EXPECT_EQ(app.Text("tile0/tbName"), "c");

    RunFor(200ms);  // the other tiles glide into their places
    // Changing Active saves the list again. If the drag had reordered only the file and not the
    // list in memory, this save would bring back a b c.
    Choose(app, "tile0", "tmfActive");
    EXPECT_EQ(Tile(app, 0).brushStatus(), Dot::Gray);
    ASSERT_TRUE(WaitFor([&] { return !CamerasIn(DataFile()).Values()[0]->bActive; }));
    EXPECT_EQ(NamesOf(CamerasIn(DataFile())), "c a b");
}

TEST(MainPage, AFingerScrollsUnlessItHoldsATileFirst) {
    StoreCameras("a b c d e f g h i j k l");
    AppDriver app;
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    const auto touch = [&] { return QTest::touchEvent(&app.Window(), screen.get()); };
    // Presses, holds if asked to, moves in twelve equal steps and releases. Over 240 pixels each
    // step is 20, and the last one, 12/12, lands exactly on the target.
    const auto stroke = [&](const QString& sFrom, const QString& sTo, bool bHold) {
        const QPoint from = app.Reach(app.Find(sFrom));
        const QPoint to = app.Reach(app.Find(sTo));
        touch().press(0, from);
        // The hold is long enough for the tile to take the touch. Without it the same movement
        // belongs to the list and scrolls it.
        if (bHold) RunFor(1200ms);
        for (int i = 1; i <= 12; ++i) {
            touch().move(0, from + (to - from) * i / 12);
            app.Grab();  // touch moves are delivered with a frame
        }
        touch().release(0, to);
    };

    // Start and end are the same point, so the hold opens the tile's menu and moves nothing.
    stroke("tile1", "tile1", true);
    app.Find("mfiDelete");
    app.Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("mfiDelete"); }));
    stroke("tile3", "tile0", true);
    EXPECT_TRUE(StoredNamesBecome("d a b c e f g h i j k l"));

    // The finger moves up without a hold: the list scrolls, the order stays as it was, and the
    // release does not open the camera.
    stroke("tile7", "tile4", false);
    EXPECT_GT(app.Find("lvDeviceTiles")->property("contentY").toDouble(), 0);
    EXPECT_EQ(NamesOf(*TheList()), "d a b c e f g h i j k l");
    EXPECT_EQ(app.GetShell().RootFrame()->CurrentId(), PageId::MainPage);
}

TEST(MainPage, TheKeyboardReachesATileAndItsMenu) {
    StoreCameras("a b");
    AppDriver app;
    // At most twelve presses of Tab, so a tile that cannot be reached ends in a failed assertion
    // and not in an endless loop.
    for (int i = 0; i < 12 && !app.Find("tile0")->hasActiveFocus(); ++i) app.Key(Qt::Key_Tab);
    app.Key(Qt::Key_Right);
    ASSERT_TRUE(app.Find("tile1")->hasActiveFocus());
    app.Key(Qt::Key_Menu);
    app.Click("mfiStartDevice");
    // The start camera is stored by its sID, so this shows that the menu belonged to the focused
    // second tile and not to the first.
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sStartDeviceGUIKey), TheList()->Values()[1]->sID());
}

TEST(MainPage, DeletingAsksFirstAndRemovesWhatBelongedToTheCamera) {
    StoreCameras("a b");
    // Read before the camera is deleted, since the record that holds it is gone afterwards. The
    // setting and the snapshot stored next are kept under this ID outside the list, and both have
    // to go with the camera.
    const QString sID = TheList()->Values()[0]->sID();
    SetSettingValue(sID + "_streaming_url", QString("rtsp://a"));
    Await(Snapshot::SaveSnapShot("picture", 600, sID));
    AppDriver app;

    app.Click("tile0", Qt::RightButton);
    EXPECT_FALSE(app.Find("mfiReboot")->isEnabled());
    app.Click("mfiDelete");
    app.Answer(false);
    EXPECT_EQ(NamesOf(*TheList()), "a b");

    Choose(app, "tile0", "mfiDelete");
    app.Answer(true);
    EXPECT_TRUE(StoredNamesBecome("b"));
    // The list may be saved before the rest has been cleared away, so the setting and the snapshot
    // are polled.
    EXPECT_TRUE(WaitFor([&] { return Utility::GetSettingValue<QString>(sID + "_streaming_url").isEmpty(); }));
    EXPECT_TRUE(WaitFor([&] { return Await(Snapshot::GetLastSnapshotFileAsync(sID)).isEmpty(); }));

    Choose(app, "tile0", "mfiDeleteAll");
    app.Answer(true);
    EXPECT_TRUE(StoredNamesBecome(""));
    EXPECT_TRUE(app.WaitForText("There are no cameras yet."));
    app.Click("tileAdd", Qt::RightButton);
    app.Screenshot("main-empty");
    EXPECT_FALSE(app.IsShown("mfiDelete"));
    app.Click("lvDeviceTiles", Qt::RightButton);
    EXPECT_TRUE(PCLUtility::GetLog().contains("Non-tile area right-tapped."));
}

TEST(MainPage, MaintenanceCommandsReachTheDevice) {
    FakeDesktop desktop;
    SimulatedDevice device;
    ListCameras({SetUpCamera(device)});
    AppDriver app;

    Choose(app, "tile0", "mfiReboot");
    app.Answer(true);
    app.TakeMessage();
    EXPECT_EQ(device.Requests("SystemReboot").size(), 1U);

    for (const auto& [sEntry, sType] :
         {std::pair("mfiSoftSetFactoryDefault", "Soft"), {"mfihardSetFactoryDefault", "Hard"}}) {
        Choose(app, "tile0", sEntry);
        app.Answer(true);
        EXPECT_TRUE(app.TakeMessage().endsWith("appears to be successful."));
        // The device keeps the requests of both rounds, so back() picks the one that this round
        // has caused.
        EXPECT_EQ(device.Requests("SetSystemFactoryDefault").back().Argument("FactoryDefault"), sType);
    }

    Choose(app, "tile0", "mfiRetrieveAccessLog");
    const QString sLog = app.Text("ucTextForEmail/tbText");
    // The log is not only shown but also put on the clipboard, which is waited for because it may
    // follow the text on the page.
    EXPECT_TRUE(WaitFor([&] { return desktop.sClipboardText == sLog; }));
    EXPECT_EQ(device.Requests("GetSystemLog").at(0).Argument("LogType"), "Access");
}

TEST(MainPage, TheHubRemembersItsLabelsAndOpensFolderAndAboutPage) {
    FakeDesktop desktop;
    // With the captions switched off beforehand, "Multi-view" must still be absent at the end,
    // after the About page has been visited and left again.
    SetSettingValue(Settings::SHOW_TILE_CAPTION, false);
    SetSettingValue(Settings::PrivacyPageAddress, "https://example.test/privacy");
    StoreCameras("a b");
    AppDriver app;
    app.Click("btMenu");
    app.Click("btMediaFiles");
    ASSERT_TRUE(WaitFor([&] { return desktop.launched.size() == 1; }));
    EXPECT_TRUE(desktop.launched[0].isLocalFile());
    app.Screenshot("main-bare");

    app.Click("btAbout");
    EXPECT_TRUE(app.WaitForText("Release notes"));
    app.Screenshot("about");
    app.Click("btPrivacyPolicy");
    EXPECT_EQ(desktop.launched.back(), QUrl("https://example.test/privacy"));
    app.Click("btCopy");
    // The message ends with the number of characters copied, so it is compared with the length of
    // what the clipboard really received.
    EXPECT_TRUE(app.TakeMessage().endsWith(QString::number(desktop.sClipboardText.size()) + " characters."));
    app.Click("btDebuggingLog");
    app.Click("abbClose");
    app.Click("btBack");
    app.Find("tile1");
    EXPECT_FALSE(app.ScreenText().contains("Multi-view"));
}

TEST(MainPage, AReviewIsAskedForOnlyOnReturningAndLaterPutsItOff) {
    ExpectedReports reports({"Feedback later."});
    SetSettingValue(Settings::ReviewPageAddress, "example.test/review");  // where there is none, nobody is asked
    SetSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY, 40);
    // Forty good experiences and a last request three days ago make a review due, so it can only
    // be the first arrival that keeps the prompt away.
    SetSettingValue(Settings::LAST_REQUEST_TIME_KEY, QDateTime::currentDateTime().addDays(-3).toSecsSinceEpoch());
    AppDriver app;
    // The prompt would appear during the arrival. Waiting for the line that ends it keeps the next
    // check from passing just because it came too early.
    ASSERT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("OnNavigatedTo() finished."); }));
    EXPECT_FALSE(app.IsShown("ucFeedbackPrompt"));

    GoAwayAndBack(app);
    app.Find("btLater");
    app.Screenshot("main-feedback");
    app.Click("btLater");
    EXPECT_FALSE(app.IsShown("ucFeedbackPrompt"));
    // The count is still as high as before, so Later must have put the request off in the settings
    // and not merely closed the prompt.
    EXPECT_FALSE(Utility::isTimeToRequestReview());
}

/// The main page among blank ones, to see where it leads.
PageTable MainPageAlone() {
    // Only the main page is real. The pages that it can lead to get a blank screen, so arriving
    // there starts no stream and needs no camera.
    PageTable pages{{PageId::MainPage, AllPages().at(PageId::MainPage)}};
    for (const auto id : {PageId::About, PageId::Display, PageId::MultiView, PageId::ReportDeviceInfo}) {
        pages[id] = PageType::Of<Page>("Kestrove/Controls/BlankScreen.qml");
    }
    return pages;
}

/// The page that shows once the main page's arrival is over.
PageId AfterArrival(Driver& app, const std::function<void()>& arrive) {
    // Logging starts before the arrival, since the wait below has to find the line of this arrival
    // and not that of an earlier one.
    PCLUtility::StartLogging();
    arrive();
    auto& frame = *app.GetShell().RootFrame();
    // The main page logs this line even when it leads on to another page, so the test also waits
    // for the frame to finish navigating before it reads the current page.
    EXPECT_TRUE(WaitFor([&] { return PCLUtility::GetLog().contains("To() finished.") && !frame.IsNavigating(); }));
    return *frame.CurrentId();
}

TEST(MainPage, StartUpRoutingHappensOnlyOnANewArrival) {
    StoreCameras("a");
    const QString sID = TheList()->Values()[0]->sID();
    Driver app(MainPageAlone());
    const auto launch = [&](const QString& sArguments) {
        return AfterArrival(app, [&] { app.Open(PageId::MainPage, sArguments); });
    };
    const auto back = [&] { return AfterArrival(app, [&] { app.GetShell().RootFrame()->TryGoBack(); }); };

    EXPECT_EQ(launch("GID=" + sID), PageId::Display);
    EXPECT_EQ(back(), PageId::MainPage);
    // Written in lower case, the same argument opens no camera and the main page stays.
    EXPECT_EQ(launch("gid=" + sID), PageId::MainPage);
    {
        ExpectedReports reports({"Exception from OnNavigatedTo():"});
        EXPECT_EQ(launch("GID=nonsense"), PageId::MainPage);
        EXPECT_TRUE(app.TakeMessage().startsWith("An error occurred."));
    }

    Choose(app, "tile0", "mfiStartDevice");
    // The flag goes before the start camera and holds for one arrival only: the first launch opens
    // MultiView, the next one Display.
    App::bStartWithMultiView = true;
    EXPECT_EQ(launch(""), PageId::MultiView);
    EXPECT_EQ(launch(""), PageId::Display);
    EXPECT_EQ(back(), PageId::MainPage);
    // The entry works as a switch. Choosing it again clears the start camera, so the next launch
    // stays on the main page.
    Choose(app, "tile0", "mfiStartDevice");
    EXPECT_EQ(launch(""), PageId::MainPage);

    // With the review marked as given, the counts set below cannot bring up that prompt.
    SetSettingValue(Settings::IsReviewed, true);
    // Stores the state, arrives anew, which must stay on the main page, and then comes back from
    // About. Only that return may lead to the report page. The negative number of days puts the
    // last check into the past.
    const auto returnWith = [&](int iCount, ActionState state, int iDaysAgo) {
        SetSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY, iCount);
        SetSettingValue(Settings::sReportDeviceInfoStatusKey, state);
        SetSettingValue(Settings::sReportDeviceInfoLastCheckTimeKey, QDateTime::currentDateTime().addDays(-iDaysAgo));
        EXPECT_EQ(launch(""), PageId::MainPage);
        app.Open(PageId::About);
        return back() == PageId::ReportDeviceInfo;
    };
    EXPECT_FALSE(returnWith(24, ActionState::Pending, 0));  // there is nowhere to send it
    SetSettingValue(Settings::ServerAddress, "reports.example");
    // With a server to send to, a pending report is asked for at a count of 24 but not at 25 or
    // 18. After Later, two days are too short a wait and four are enough.
    EXPECT_TRUE(returnWith(24, ActionState::Pending, 0));
    EXPECT_FALSE(returnWith(25, ActionState::Pending, 0));
    EXPECT_FALSE(returnWith(18, ActionState::Pending, 0));
    EXPECT_FALSE(returnWith(24, ActionState::Later, 2));
    EXPECT_TRUE(returnWith(24, ActionState::Later, 4));
}

TEST(MainPage, ARequiredRestartIsAskedForOnceInPlaceOfTheTiles) {
    SetSettingValue(Settings::sRestartRequiredKey, true);
    Driver app(AllPages());
    bool bAsked = false;
    // Connected before the page opens, because the restart is requested during the arrival and the
    // signal would otherwise be missed.
    QObject::connect(&app.GetShell().Window(), &AppWindow::restartRequested, [&] { bAsked = true; });
    app.Open(PageId::MainPage);
    EXPECT_TRUE(bAsked);
    EXPECT_FALSE(app.IsShown("tileAdd"));
    // The mark is cleared once the restart has been asked for; if it stayed, the next start would
    // ask again and never show the tiles.
    EXPECT_FALSE(GetOrSetDefaultSettingValue(Settings::sRestartRequiredKey));
}

}  // namespace
