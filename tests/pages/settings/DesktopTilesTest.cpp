/*
 * Checks the launchers that stand for tiles on the desktop, from two sides: the tile menu of the
 * running app, and the background task, run in this process or as a windowless process of its own.
 * Results are read back from the launcher files, their icons, the update log and the request
 * counts of local picture servers. The processes share what lies on disk, so several tests check
 * that refusals counted by one of them hold back the others. The registration test puts a script
 * in the place of systemctl and compares the calls it received.
 */
#include <csignal>

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QProcess>

#include "app/TileUpdateBackgroundTask.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/NVTInfo.h"
#include "cameras/snapshots/Snapshot.h"
#include "core/App.h"
#include "core/Text.h"
#include "core/TileUpdateLog.h"
#include "driver/CameraRecords.h"
#include "pages/common/tiles/Tiles.h"
#include "pages/home/tiles/TileRefresh.h"
#include "pages/single/Watching.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/logins/LogInRefusals.h"
#include "platform/session/DesktopEntry.h"
#include "support/ExpectedReports.h"
#include "support/MjpegServer.h"
#include "support/Paths.h"
#include "support/RtspServer.h"

namespace {

using namespace TileUpdateBackgroundTask;
using Utility::GetTileUpdateLog;

// Without an id this is the launcher of the app itself; an id follows after a dash, so "c" gives
// kestrove-c.desktop.
QString LauncherPath(const QString& sID = {}) {
    return qEnvironmentVariable("XDG_DATA_HOME") + "/applications/kestrove" + (sID.isEmpty() ? "" : '-' + sID) +
           ".desktop";
}

QString ValueOf(const QString& sID, const QString& sKey) {
    return DesktopEntry::Read(LauncherPath(sID)).value().values[sKey];
}

// An SVG icon counts as the logo once the file holds an svg element. Other icons are judged by
// their centre pixel, which tells the pictures of the test servers apart by colour.
QString IconColor(const QString& sID = {}) {
    const QString sIcon = ValueOf(sID, "Icon");
    if (sIcon.endsWith(".svg")) return FileSystem::ReadFile(sIcon).contains("<svg") ? "logo" : "nothing";
    const QImage icon(sIcon);
    return ColorName(icon.pixelColor(icon.rect().center()));
}

void Choose(Driver& app, const QString& sEntry) {
    app.Click("tile0/btTileMenu");
    app.Click(sEntry);
}

/// The real program, as the timer starts it: with no way to open a window.
int RunWindowless() {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Qt has no platform plugin of this name, so a program that sets up a QGuiApplication aborts.
    // A normal exit with code 0 therefore shows that the task got by without one.
    environment.insert("QT_QPA_PLATFORM", "none-at-all");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(ProgramPath("kestrove"), {kOption, TILE_UPDATE_BACKGROUND_TASK});
    const bool bEnded = WaitFor([&] { return process.state() == QProcess::NotRunning; });
    // Gives -1 both for a process that still runs when the wait is over and for one that crashed,
    // so a check for 0 covers these cases too.
    return bEnded && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

/// Pins a camera named Gate whose snapshots come from `pictures`, saved with a password that it refuses; gives its id.
QString PinGateWithAWrongPassword(const MjpegServer& pictures) {
    // One id names the record file and the tile. It is a real UUID, so that the tests can also
    // give it to a camera as its gID and have the app and the task mean the same camera.
    const QString sID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Snapshot gate{sID, "Gate", pictures.SnapshotUrl().toString(), MjpegServer::kUser, "wrong"};
    Await(gate.SaveAsync(Tiles::RecordFileName(sID)));
    Await(Tiles::ShowAsync({.sID = sID, .sName = "Gate"}, sID));
    return sID;
}

TEST(DesktopTiles, APinnedCameraGetsALauncherThatIsRefreshedWithoutAWindowAndOpensIt) {
    // An interval of 0 turns the app's own tile updates off, so the colours checked below come
    // from the windowless runs.
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    RtspServer video;
    MjpegServer pictures({{"authentication", "digest"}, {"colour", "blue"}});
    // The name holds a backslash with an n, a real line feed, a field code, a carriage return and
    // a group header. Written as it is, the line feed would begin a second Exec line in the
    // launcher. The check of the Name value shows what must come of it: each line break turns into
    // a space and the rest stays as text.
    const auto camera = StreamCamera("Yard \\n\nExec=evil %f\r[Desktop Action x]", NVTType::RTSP, video.Url());
    camera->sUriSnapshot = pictures.SnapshotUrl().toString();
    camera->sUserName = MjpegServer::kUser;
    camera->sPassword = MjpegServer::kPassword;
    const QString sID = camera->sID();
    ListCameras({camera});
    AppDriver app;

    // The two menu entries do different things: mfiPinToStart gives the camera a launcher of its
    // own, and mfiPinLiveTile puts its picture on the launcher of the app. The loop below needs
    // both, as it checks both icons.
    Choose(app, "mfiPinToStart");
    app.Answer(true);
    EXPECT_TRUE(app.TakeMessage().startsWith("The image of the active tile will not be updated"));
    Choose(app, "mfiPinLiveTile");
    app.TakeMessage();
    EXPECT_EQ(IconColor(sID), "logo");
    EXPECT_EQ(ValueOf(sID, "Name"), "Yard \\n Exec=evil %f [Desktop Action x]");

    // Blue shows that a run replaces the logo, and red that the next run also replaces a picture
    // which is already there.
    for (const char* colour : {"blue", "red"}) {
        pictures.Set({{"colour", colour}});
        ASSERT_EQ(RunWindowless(), 0);
        EXPECT_EQ(IconColor(sID), colour) << qPrintable(GetTileUpdateLog());
        EXPECT_EQ(IconColor(), colour);
    }
    // The count is still 2 after two runs for two launchers, so nothing of the first run stays
    // beside what the second one wrote.
    EXPECT_EQ(QDir(Folders::Local() + "/launchers").entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QProcess::execute("desktop-file-validate", {LauncherPath(sID), LauncherPath()}), 0);

    // GLib reads the launcher, as a desktop does, and tells which process it has started.
    QProcess desktop;
    // The callback prints the process id, and the output of the started app goes to /dev/null, so
    // that the id is all there is to read. Were other text mixed in, toInt would give 0 and the
    // assertion after it would fail.
    desktop.start(PythonPath(), {"-c",
                                 "import sys; from gi.repository import Gio, GLib\n"
                                 "Gio.DesktopAppInfo.new_from_filename(sys.argv[1]).launch_uris_as_manager("
                                 "[], None, GLib.SpawnFlags.STDOUT_TO_DEV_NULL | GLib.SpawnFlags.STDERR_TO_DEV_NULL,"
                                 "None, None, lambda info, pid, data: print(pid), None)",
                                 LauncherPath(sID)});
    desktop.waitForFinished(-1);
    const int iProcess = desktop.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(iProcess, 0) << desktop.readAllStandardError().data();
    // A PLAY request shows that the launcher led to the camera's stream; a process id alone would
    // only show that something had started.
    EXPECT_TRUE(WaitFor([&] { return video.Count("PLAY") > 0; }));
    ::kill(iProcess, SIGKILL);

    // The same two entries now undo what they did: the first asks before it removes the launcher,
    // the second takes the app's live tile back, and its snapshot record goes with it.
    Choose(app, "mfiPinToStart");
    EXPECT_TRUE(app.Answer(true).startsWith("Remove"));
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(LauncherPath(sID)); }));
    Choose(app, "mfiPinLiveTile");
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(Folders::Local() + '/' + Tiles::sSnapshotFileName); }));
}

TEST(DesktopTiles, ADeletedCameraLeavesNoLauncherAndNoPasswordBehind) {
    Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    // Nothing needs to answer at port 1, as this test looks at files and settings and not at
    // pictures.
    const auto camera = StreamCamera("Yard", NVTType::RTSP, QUrl("rtsp://127.0.0.1:1/"));
    camera->sUriSnapshot = "http://127.0.0.1:1/";
    camera->sUserName = "admin";
    camera->sPassword = "secret";
    ListCameras({camera});
    // A record file is saved from a Snapshot, which carries the user name and the password, so it
    // has to go together with the launcher.
    const QStringList files{LauncherPath(camera->sID()), Folders::Local() + '/' + Tiles::sSnapshotFileName,
                            Folders::Local() + '/' + Tiles::RecordFileName(camera->sID())};
    const auto exists = [](const QString& sPath) { return QFile::exists(sPath); };
    AppDriver app;
    Choose(app, "mfiPinToStart");
    app.Answer(true);
    app.TakeMessage();
    Choose(app, "mfiPinLiveTile");
    app.TakeMessage();
    // Without this check the wait for none of the files would also pass if pinning had written
    // nothing.
    ASSERT_TRUE(std::ranges::all_of(files, exists));
    // What an earlier version kept of a refusal: an unkeyed hash of the address, the user name and the password.
    const QString sRefused = QString(R"({"%1": {"account": "%2", "refused": 2, "text": ""}})")
                                 .arg(camera->gID.toString(QUuid::WithoutBraces),
                                      QCryptographicHash::hash("127.0.0.1\n" + camera->sUserName.toUtf8() + '\n' +
                                                                   camera->sPassword.toUtf8(),
                                                               QCryptographicHash::Sha256)
                                          .toHex());
    Utility::SetSettingValue(Settings::sRefusedLogInsKey, sRefused);

    Choose(app, "mfiDelete");
    app.Answer(true);
    EXPECT_TRUE(WaitFor([&] { return std::ranges::none_of(files, exists); }));
    EXPECT_EQ(Utility::GetOrSetDefaultSettingValue(Settings::sPinnedDeviceGUIDKey), "");
    // The entry stored above is the one key of a JSON object, under the camera's id. Deleting the
    // camera has to find it by that id and leave an object without keys, not an entry that still
    // tells of the account.
    EXPECT_EQ(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey), "{}");
}

TEST(DesktopTiles, ACameraWithoutASnapshotAddressCannotBeTheLiveTile) {
    // No sUriSnapshot is set here, unlike in the tests above, so the menu entry must end in a
    // message and leave no camera stored as the live tile.
    ListCameras({StreamCamera("Yard", NVTType::RTSP, QUrl("rtsp://127.0.0.1:1/"))});
    AppDriver app;
    Choose(app, "mfiPinLiveTile");
    EXPECT_TRUE(app.TakeMessage().startsWith("Sorry, but unable to obtain the snapshot URL"));
    EXPECT_EQ(Utility::GetOrSetDefaultSettingValue(Settings::sPinnedDeviceGUIDKey), "");
}

TEST(DesktopTiles, TroubleWithOneTileLeavesTheOthersUpdatedAndOldContentExpires) {
    MjpegServer pictures({{"colour", "blue"}});
    const Snapshot good{"c", "Good", pictures.SnapshotUrl().toString(), MjpegServer::kUser, MjpegServer::kPassword};
    Await(good.SaveAsync(Tiles::RecordFileName("c")));
    Await(Snapshot{"b", "Off", "http://127.0.0.1:1/"}.SaveAsync(Tiles::RecordFileName("b")));
    // Three tiles for three cases: "a" has no record file, so its update throws; "b" has a record
    // whose address does not answer, so it falls back to the logo and a comment; "c" has a server
    // that delivers, and must get its picture in spite of the other two.
    for (const QString sID : {"a", "b", "c"}) Await(Tiles::ShowAsync({.sID = sID, .sName = "Tile " + sID}, sID));
    {
        // The inner scope ends the expectation together with the first run, as the exception
        // belongs to that run alone.
        const ExpectedReports reports({"Exception when updating a secondary tile."});
        Await(TileUpdateBackgroundTask::Run(TILE_UPDATE_BACKGROUND_TASK));
    }
    // No live tile was chosen, which the task notes in the log before it carries on with the
    // pinned tiles.
    EXPECT_TRUE(GetTileUpdateLog().contains("No device has been set to the back of the Kestrove app tile."));
    EXPECT_TRUE(GetTileUpdateLog().contains("Error occurred for Tile a Message:"));
    EXPECT_EQ(IconColor("b"), "logo");
    EXPECT_EQ(ValueOf("b", "Comment"), "Snapshot N/A");
    EXPECT_EQ(IconColor("c"), "blue");

    // Without an sID this is the tile of the app itself, and its content ran out a second ago. The
    // next run has to put the logo back even though both switches for updating are off.
    Await(Tiles::ShowAsync({.sName = "Kestrove", .dtExpires = QDateTime::currentDateTime().addSecs(-1)}, "c"));
    Utility::SetSettingValue(Settings::bWiFiStartScreenTileUpdate, false);
    Utility::SetSettingValue(Settings::bCellularStartScreenTileUpdate, false);
    // The requests so far are kept to compare with those after the run: tidying up old content
    // must not ask a camera for anything.
    const auto requests = pictures.Requests();
    Await(TileUpdateBackgroundTask::Run(TILE_UPDATE_BACKGROUND_TASK));
    EXPECT_TRUE(GetTileUpdateLog().endsWith("User has disabled the start screen tile updating." + NL));
    EXPECT_EQ(pictures.Requests(), requests);
    EXPECT_EQ(IconColor(), "logo");
    // Tile "c" was shown without an expiry time, so its comment has to survive the run that clears
    // the app's tile.
    EXPECT_NE(ValueOf("c", "Comment"), "");
}

TEST(DesktopTiles, ACameraThatRefusesThePasswordIsAskedFourTimesOverAllRunsOfTheTask) {
    MjpegServer pictures({{"authentication", "digest"}});
    const QString sID = PinGateWithAWrongPassword(pictures);
    // The app runs meanwhile, and has read the settings before the task wrote to them.
    const auto garage = std::make_shared<NVTInfo>("Garage", "", "", "127.0.0.9", "admin", "old");
    EXPECT_TRUE(CredentialRefusals::Of(*garage).isNull());

    // Each run is a process of its own, which knows only what the settings hold.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(RunWindowless(), 0);
    EXPECT_EQ(pictures.Refusals(), LogInRefusals::kMax);
    EXPECT_TRUE(GetTileUpdateLog().contains("Not asking Gate for a snapshot: ")) << GetTileUpdateLog().toStdString();

    // What the app then counts and stores of its own cameras leaves the task's count standing.
    for (int i = 0; i < LogInRefusals::kMax; ++i) {
        LogInRefusals::Attempt::Begin(CredentialRefusals::LogInOf(*garage)).Refused();
    }
    // Note stores refusals from a process that read the settings before the six runs. If it wrote
    // back just what it knew, the count for Gate would be lost, and the run that follows would ask
    // the camera again.
    CredentialRefusals::Note(*garage, "Unable to authenticate the user for RTSP.");
    ASSERT_EQ(RunWindowless(), 0);
    EXPECT_EQ(pictures.Refusals(), LogInRefusals::kMax);

    // The app leaves the camera alone as well.
    const auto camera =
        std::make_shared<NVTInfo>("", "", "", pictures.SnapshotUrl().toString(), MjpegServer::kUser, "wrong");
    camera->gID = QUuid(sID);
    // Both refusals must now be known side by side: that of Gate, which the task met in other
    // processes, and that of Garage, which was noted in this one.
    EXPECT_FALSE(CredentialRefusals::Of(*camera).isNull());
    EXPECT_EQ(CredentialRefusals::Of(*garage), "Unable to authenticate the user for RTSP.");
}

TEST(DesktopTiles, TheAppAndTheTaskAskACameraThatRefusesThePasswordFourTimesInAll) {
    MjpegServer pictures({{"authentication", "digest"}});
    const QString sID = PinGateWithAWrongPassword(pictures);
    // Each refresh of its tile asks for one snapshot.
    const auto camera = StreamCamera("Gate", NVTType::RTSP, QUrl("rtsp://127.0.0.1:9/stream"));
    // The snapshot and the stream have the same credentials but different ports, which the last
    // two checks rely on.
    camera->sUriSnapshot = pictures.SnapshotUrl().toString();
    camera->gID = QUuid(sID);
    camera->sUserName = MjpegServer::kUser;
    camera->sPassword = "wrong";
    ListCameras({camera});
    const auto tile = std::make_shared<DeviceItem>(camera);

    // The app's main page and the task take turns, each in a process of its own.
    for (int i = 0; i < 4; ++i) {
        Await(TileRefresh::GetSnapshotAndUpdateTile(tile));
        // One refresh by the app must cost exactly one refusal. Then the first turn uses up tries
        // 1 and 2, the second turn 3 and 4, and the two turns left must add none.
        if (i == 0) ASSERT_EQ(pictures.Refusals(), 1);
        ASSERT_EQ(RunWindowless(), 0);
    }
    EXPECT_EQ(pictures.Refusals(), LogInRefusals::kMax);
    // OfSomePath also finds the refusal at the snapshot's address, while Of answers for the stream
    // on port 9, which has refused nothing yet.
    EXPECT_FALSE(CredentialRefusals::OfSomePath(*camera).isNull());
    EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull()) << "its stream, on another service, has its own try";
}

TEST(DesktopTiles, TheTaskKeepsAskingACameraThatTookItsCredentialsWhenAnotherPortOfItsHostRefusesThem) {
    // Two cameras forwarded through one address, saved with the same credentials; only one of them has that user.
    MjpegServer gate({{"authentication", "digest"}, {"colour", "blue"}});
    // This server expects another password than the one saved, so it refuses what the first server
    // accepts. Both are on one host, so a count kept by host and user alone would hold back the
    // wrong camera too.
    MjpegServer door({{"authentication", "digest"}, {"password", "another"}});
    for (const auto& [sID, sName, url] :
         {std::tuple("gate", "Gate", gate.SnapshotUrl()), {"door", "Door", door.SnapshotUrl()}}) {
        Await(Snapshot{sID, sName, url.toString(), MjpegServer::kUser, MjpegServer::kPassword}.SaveAsync(
            Tiles::RecordFileName(sID)));
        Await(Tiles::ShowAsync({.sID = sID, .sName = sName}, sID));
    }

    for (int i = 0; i < 6; ++i) ASSERT_EQ(RunWindowless(), 0);
    EXPECT_EQ(door.Refusals(), LogInRefusals::kMax);
    EXPECT_TRUE(GetTileUpdateLog().contains("Not asking Door for a snapshot: "));
    EXPECT_FALSE(GetTileUpdateLog().contains("Not asking Gate")) << GetTileUpdateLog().toStdString();
    int iAccepted = 0;
    // Digest log-ins begin with a request that is turned away with a challenge, so the number of
    // requests says little. Counting the accepted ones gives one for each of the six runs.
    for (const auto& request : gate.Requests()) iAccepted += request.value("accepted", false) ? 1 : 0;
    EXPECT_EQ(iAccepted, 6) << "one picture at each run";
    EXPECT_EQ(IconColor("gate"), "blue");
}

TEST(BackgroundRegistration, EachStartReplacesTheTimerButOnlyInTheManagersOwnProfile) {
    const QString sUnits = qEnvironmentVariable("XDG_CONFIG_HOME") + "/systemd/user";
    const QString sUnit = "kestrove-TileUpdateBackgroundTask";
    const QString sSystemctl = TempPath("systemctl");
    // The script appends its arguments to a .calls file and prints the .path file. So the test
    // decides which unit folders the manager claims to read, and sees afterwards what the app
    // asked of it.
    FileSystem::ReplaceFile(sSystemctl, "#!/bin/sh\necho \"$*\" >> \"$0.calls\"\ncat \"$0.path\"\n");
    QFile::setPermissions(sSystemctl, QFile::ReadOwner | QFile::ExeOwner);
    // The script's folder goes in front, so that a lookup by name finds it before the systemctl of
    // the machine.
    qputenv("PATH", QFileInfo(sSystemctl).path().toUtf8() + ':' + qgetenv("PATH"));
    // Starts the app once against a manager with the given unit folder and gives the calls back
    // line by line. The --user option and the unit's name are cut out, so that enabling the timer
    // reads "enable --now .timer". Each call ends in a line feed, which is why the expected lists
    // end in an empty text.
    const auto start = [&](const QString& sManagersUnits) {
        FileSystem::ReplaceFile(sSystemctl + ".path", (sManagersUnits + " /etc/systemd/user\n").toUtf8());
        FileSystem::CreateFile(sSystemctl + ".calls");
        AppDriver app;
        // The registration may still be under way when the app is up, so the calls are read after
        // all pending work is done.
        Await(PendingWork::AllDoneAsync());
        return QString(FileSystem::ReadFile(sSystemctl + ".calls")).remove("--user ").remove(sUnit).split('\n');
    };
    const QString sShow = "show --property=UnitPath --value";

    EXPECT_EQ(start(sUnits), QStringList{""});  // no manager runs
    // This path is what tells the app that a user manager runs: without it no call was made, and
    // from here on the app asks for the unit folders.
    QDir().mkpath(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/systemd/private");
    // The manager reads its units from another profile and would not see a timer written to this
    // one. So the app stops after the question, allows no background task and does not even create
    // the folder.
    EXPECT_EQ(start("/home/someone/.config/systemd/user"), (QStringList{sShow, ""}));
    EXPECT_FALSE(App::bBackgroundTaskAllowed || QFile::exists(sUnits));

    EXPECT_EQ(start(sUnits), (QStringList{sShow, "enable --now .timer", ""}));
    // The second start finds the timer of the first. It disables the timer and stops the service
    // before it enables them anew, so that no run goes on with the old units.
    EXPECT_EQ(start(sUnits), (QStringList{sShow, "disable --now .timer", "stop .service", "enable --now .timer", ""}));
    EXPECT_TRUE(App::bBackgroundTaskAllowed);
    EXPECT_TRUE(Utility::GetOrSetDefaultSettingValue(Settings::sBackgroundTaskAllowedKey));
    EXPECT_TRUE(FileSystem::ReadFile(sUnits + '/' + sUnit + ".timer").contains("OnUnitActiveSec=15min"));
    EXPECT_TRUE(FileSystem::ReadFile(sUnits + '/' + sUnit + ".service")
                    .contains("\"--background-task\" \"TileUpdateBackgroundTask\"\n"));
}

}  // namespace
