/*
 * Drives the app both inside the test process, through AppDriver, and as separate programs,
 * through AppProcess, to check which process takes a launch and how the end of a run is recorded.
 * The processes meet in the settings they share and at the socket "launch" in the profile's
 * folder: one of them listens there, and a plain launch that reaches it hands itself over and
 * exits with 0. What the in-process app logs is read through PCLUtility::GetLog(), and what a
 * separate process logs through its own Log(). The order of starts decides who listens, so tests
 * wait for a log line or a state before they start the next process.
 */
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QQuickWindow>

#include "core/Log.h"
#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/AppProcess.h"
#include "driver/CameraRecords.h"
#include "platform/Folders.h"
#include "support/Peer.h"

namespace {

constexpr auto kStarted = "OnLaunched() started.";

/// Starts the program, which derives the crash flag, and ends it with the wall showing.
bool RunFindsCrash(int iEndingSignal) {
    AppProcess app;
    // The flag is derived during the start, so it is read only after this line has been logged. It
    // then speaks of the run before this one, not of the run that iEndingSignal is about to end.
    EXPECT_TRUE(app.WaitForLog(kStarted));
    const bool bCrash = Utility::GetOrSetDefaultSettingValue(Settings::CRASH_KEY);
    EXPECT_EQ(app.End(iEndingSignal), iEndingSignal == SIGKILL ? -1 : 0);
    // Written after the program has ended, so the next run finds the wall as its last page
    // whichever signal ended this one.
    Utility::SetSettingValue(Settings::LAST_PAGE_MULTIVIEW, true);
    return bCrash;
}

// Each result judges the run before it, so the order of the calls matters. The third call gives
// true because the second ended with SIGKILL, and the fourth gives false because SIGINT, like
// SIGTERM, is an orderly end with status 0.
TEST(LifeCycle, OnlyARunThatWasKilledCountsAsACrash) {
    EXPECT_FALSE(RunFindsCrash(SIGTERM));
    EXPECT_FALSE(RunFindsCrash(SIGKILL));
    EXPECT_TRUE(RunFindsCrash(SIGINT));
    EXPECT_FALSE(RunFindsCrash(SIGTERM));
}

/// How the program hands a launch over: none of the tests here waits longer for an answer.
std::unique_ptr<LaunchChannel> ClaimLaunches() {
    // The test with a hung process measures this patience: its lower bound of 2900 ms goes with
    // these 3 s, so change both together.
    return LaunchChannel::Claim(LaunchChannel::ProfileFolder(), 3s);
}

// Logged by the process that hears a launch. Its presence in one log and absence from another tell
// which process took it.
constexpr auto kBroughtForward = "Another launch brings the window forward.";

TEST(LifeCycle, ASecondLaunchBringsTheRunningWindowForwardAndEnds) {
    const auto camera = StreamCamera("Gate", NVTType::RTSP, QUrl("rtsp://127.0.0.1:9/none"));
    ListCameras({camera});
    AppDriver first({}, ClaimLaunches());
    ASSERT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("First Instance"); }));
    QQuickWindow& window = first.Window();
    window.showMinimized();
    QWindow other;  // has the focus meanwhile
    other.show();
    other.requestActivate();
    // The window must have lost the focus first, or finding it active later would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return other.isActive() && !window.isActive(); }));

    QElapsedTimer clock;
    clock.start();
    AppProcess second({"GID=" + camera->sID()});
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(second.Log().contains("App starting."));

    EXPECT_TRUE(WaitFor([&] { return window.isActive(); }));
    EXPECT_FALSE(window.windowStates().testFlag(Qt::WindowMinimized));
    // The second launch named a camera by its GID, yet the running window stays on its page with
    // nothing on the back stack: only the window comes forward.
    EXPECT_EQ(first.GetShell().RootFrame()->CurrentId(), PageId::MainPage);
    EXPECT_TRUE(first.GetShell().RootFrame()->BackStack().empty());
}

TEST(LifeCycle, ALaunchOnAnotherProfileRunsAWindowOfItsOwnAndHearsTheLaunchesOnThatOne) {
    AppDriver first({}, ClaimLaunches());
    ASSERT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("First Instance"); }));
    // Moving either folder alone is enough to make another profile, so each gets a round of its
    // own.
    for (const char* sFolder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        SCOPED_TRACE(sFolder);
        const QHash<QString, QString> profile{{sFolder, qEnvironmentVariable("HOME") + "/other/" + sFolder}};
        AppProcess other({}, profile);
        ASSERT_TRUE(other.WaitForLog("OnLaunched() started."));

        AppProcess again({}, profile);
        EXPECT_EQ(again.Wait(), 0);
        EXPECT_TRUE(other.WaitForLog(kBroughtForward));
        EXPECT_EQ(other.End(SIGTERM), 0);
    }
    // Has to come before the linked launch below, which puts this very line into the first's log.
    EXPECT_FALSE(PCLUtility::GetLog().contains(kBroughtForward));

    // The same profile, reached through a link.
    const QString sLink = qEnvironmentVariable("HOME") + "/linked-config";
    ASSERT_TRUE(QFile::link(qEnvironmentVariable("XDG_CONFIG_HOME"), sLink));
    AppProcess linked({}, {{"XDG_CONFIG_HOME", sLink}});
    EXPECT_EQ(linked.Wait(), 0);
    EXPECT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains(kBroughtForward); }));
}

TEST(LifeCycle, ANewWindowIsAnInstanceOfItsOwnAndPlainLaunchesStillGoToTheFirst) {
    // Asked for while none runs, it is the first, and hears the launches.
    AppProcess alone({"--new-window"});
    ASSERT_TRUE(alone.WaitForLog("First Instance"));
    AppProcess plain;
    EXPECT_EQ(plain.Wait(), 0);
    EXPECT_TRUE(alone.WaitForLog(kBroughtForward));
    EXPECT_EQ(alone.End(SIGTERM), 0);

    AppDriver first({}, ClaimLaunches());
    ASSERT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("First Instance"); }));
    AppProcess second({"--new-window"});
    EXPECT_TRUE(second.WaitForLog("Instances of Kestrove: 2"));
    EXPECT_TRUE(second.WaitForLog("No parameter passed to MainPage.OnNavigatedTo()"));
    QFile registration(Folders::Local() + "/instances/sRegisteredInstance1");
    ASSERT_TRUE(registration.open(QIODevice::ReadOnly));
    // LOCK_NB makes flock fail at once where it would otherwise wait for as long as the second
    // instance runs.
    EXPECT_NE(flock(registration.handle(), LOCK_EX | LOCK_NB), 0) << "held by the second instance";

    AppProcess third;
    EXPECT_EQ(third.Wait(), 0);
    EXPECT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains(kBroughtForward); }));
    EXPECT_FALSE(second.Log().contains(kBroughtForward));
    EXPECT_EQ(second.End(SIGTERM), 0);
}

TEST(LifeCycle, ASecondWindowThatRestartsComesBackAsAWindowOfItsOwn) {
    AppDriver first({}, ClaimLaunches());
    ASSERT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("First Instance"); }));
    Utility::SetSettingValue(Settings::sRestartRequiredKey, true);  // the main page restarts the next process
    AppProcess second({"--new-window"});
    // The line is awaited twice: once from the process that finds the flag and once from the one
    // that replaces it.
    EXPECT_TRUE(second.WaitForLog("Instances of Kestrove: 2", 2));
    EXPECT_FALSE(Utility::GetOrSetDefaultSettingValue(Settings::sRestartRequiredKey));
    EXPECT_FALSE(PCLUtility::GetLog().contains(kBroughtForward));
    EXPECT_EQ(second.End(SIGTERM), 0);
}

TEST(LifeCycle, OnceTheWindowThatHearsTheLaunchesQuitsASecondWindowHearsThem) {
    AppDriver first({}, ClaimLaunches());
    ASSERT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("First Instance"); }));
    AppProcess second({"--new-window"});
    ASSERT_TRUE(second.WaitForLog("Instances of Kestrove: 2"));

    // Still finishing its recordings, the first no longer hears them.
    std::optional<PendingWork> recording(std::in_place);
    first.Window().close();
    ASSERT_TRUE(WaitFor([&] { return !first.CurrentPage<Page>(); }));
    // A launch needs a socket at this path to reach anyone, so the plain one starts only when
    // there is one.
    EXPECT_TRUE(WaitFor([] { return QFileInfo::exists(LaunchChannel::ProfileFolder() + "/launch"); }));
    AppProcess plain;
    EXPECT_TRUE(second.WaitForLog(kBroughtForward));
    EXPECT_EQ(plain.Wait(), 0);
    EXPECT_FALSE(plain.Log().contains("App starting."));
    EXPECT_EQ(second.End(SIGTERM), 0);
    recording.reset();
    EXPECT_TRUE(first.QuitAndWait());
}

/// What a process that was killed leaves behind: a socket that nobody listens on.
void LeaveSocket(const QString& sPath) {
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    const QByteArray path = QFile::encodeName(sPath);
    // Copies at most one byte less than sun_path holds, so the zeroed last byte still ends the
    // path.
    std::memcpy(address.sun_path, path.constData(), std::min(path.size(), qsizetype(sizeof(address.sun_path) - 1)));
    const int iSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() creates the socket's file, and closing the descriptor does not remove it. As listen()
    // is never called, a connection to it is refused.
    EXPECT_EQ(::bind(iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(iSocket);
}

TEST(LifeCycle, AStaleSocketAndPeersThatSpeakNonsenseOrNothingLeaveTheLaunchesAnswered) {
    const QString sPath = LaunchChannel::ProfileFolder() + "/launch";
    LeaveSocket(sPath);
    AppDriver first({}, ClaimLaunches());
    constexpr auto kOthers =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(sPath).permissions() & kOthers, 0);
    EXPECT_EQ(QFileInfo(LaunchChannel::ProfileFolder()).permissions() & kOthers, 0);

    QLocalSocket nonsense, flood, silent;
    for (QLocalSocket* peer : {&nonsense, &flood, &silent}) peer->connectToServer(sPath);
    nonsense.write("open the door\n");
    // 1,048,576 bytes without a line end: a reader that waited for the whole line would have to
    // keep them all.
    flood.write(QByteArray(1 << 20, 'x'));
    EXPECT_TRUE(WaitFor([&] { return nonsense.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(WaitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(nonsense.readAll().isEmpty());

    AppProcess second;
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_FALSE(second.Log().contains("App starting."));
    // The silent peer was connected throughout, so the second launch was answered without waiting
    // for it to speak or leave.
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);
}

TEST(LifeCycle, AWindowWhoseConnectionToABusyHolderIsMadeLateWaitsForItsEnd) {
    const QString sFolder = LaunchChannel::ProfileFolder();
    Peer holder("launch_holder", {{"path", (sFolder + "/launch").toStdString()}});
    const auto channel = LaunchChannel::Claim(sFolder, 500ms, LaunchChannel::Launch::NewWindow);
    ASSERT_TRUE(channel);
    EXPECT_FALSE(channel->IsListening());
    ASSERT_TRUE(WaitFor([&] { return holder.Call("accepted") == 1; }));

    // The connection to the holder ends, and the window that holds the channel now is too busy to take the new one
    // within the second that taking over waits: it is made after that, before the next try.
    holder.Call("stall");
    holder.Call("drop");
    RunFor(1500ms);
    holder.Call("accept");
    RunFor(2s);
    // One connection from the claim and one made late. A third would mean that the late one had
    // been given up for another try.
    EXPECT_EQ(holder.Call("accepted"), 2);
    EXPECT_FALSE(channel->IsListening());

    holder.Call("close");
    EXPECT_TRUE(WaitFor([&] { return channel->IsListening(); }));
}

TEST(LifeCycle, AWindowThatCouldNotReachABusyHolderAtItsStartListensOnceThatHasGone) {
    const QString sFolder = LaunchChannel::ProfileFolder();
    // Both kinds of launch must end up listening, though neither ever got through to the holder.
    for (const auto launch : {LaunchChannel::Launch::NewWindow, LaunchChannel::Launch::BringForward}) {
        SCOPED_TRACE(static_cast<int>(launch));
        Peer holder("launch_holder", {{"path", (sFolder + "/launch").toStdString()}});
        // Still waiting in its connect when its patience ends: the holder never takes it, and then quits.
        holder.Call("stall");
        const auto channel = LaunchChannel::Claim(sFolder, 500ms, launch);
        ASSERT_TRUE(channel);
        EXPECT_FALSE(channel->IsListening());
        holder.Call("close");
        EXPECT_TRUE(WaitFor([&] { return channel->IsListening(); }));
        // Still none: the channel came to listen because the holder went, not because it was taken
        // in at last.
        EXPECT_EQ(holder.Call("accepted"), 0);
    }
}

TEST(LifeCycle, AProcessThatCannotHearLaunchesSaysWhyInTheLog) {
    // Longer than a socket's address can be.
    const QString sRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + QString(120, 'r');
    ASSERT_TRUE(QDir().mkpath(sRuntime));
    QFile::setPermissions(sRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Must precede ClaimLaunches(), which looks up the profile's folder in this process's
    // environment.
    qputenv("XDG_RUNTIME_DIR", sRuntime.toUtf8());

    AppDriver app({}, ClaimLaunches());
    EXPECT_TRUE(PCLUtility::GetLog().contains("Later launches cannot reach this process: "));
}

TEST(LifeCycle, ALaunchWhileTheRunningProcessHangsStartsAndAnnouncesItselfAndNoCrash) {
    AppProcess first;
    ASSERT_TRUE(first.WaitForLog("First Instance"));
    // The same setting that RunFindsCrash leaves before a run that does count as a crash, so its
    // absence cannot be why none is found here.
    Utility::SetSettingValue(Settings::LAST_PAGE_MULTIVIEW, true);
    // A stopped process keeps its socket and its locks but answers nothing, unlike a killed one.
    first.Signal(SIGSTOP);

    QElapsedTimer clock;
    clock.start();
    // Should the launch wait for ever, the end of the hung process lets this test go on to fail.
    std::jthread rescue([&](const std::stop_token& stop) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        // The predicate is never true, so only the stop request or the 8 s end this wait. The
        // mutex guards nothing and is there because the call needs a lock.
        std::condition_variable_any().wait_for(lock, stop, 8s, [] { return false; });
        if (!stop.stop_requested()) first.Signal(SIGKILL);
    });
    auto launches = ClaimLaunches();
    rescue.request_stop();
    ASSERT_TRUE(launches);
    EXPECT_GE(clock.elapsed(), 2900);
    // Below the rescue's 8 s, so a claim that came free only through the kill fails here.
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_FALSE(launches->IsListening());
    AppDriver second({}, std::move(launches));
    EXPECT_TRUE(second.WaitForText("Instances of Kestrove: 2"));
    EXPECT_FALSE(Utility::GetOrSetDefaultSettingValue(Settings::CRASH_KEY));
    EXPECT_TRUE(WaitFor([&] { return !second.IsShown("messageDialog"); }));
}

TEST(LifeCycle, ALaunchWhileTheAppIsQuittingStartsAProcessOfItsOwn) {
    AppDriver first({}, ClaimLaunches());
    std::optional<PendingWork> recording(std::in_place);
    first.Window().close();
    ASSERT_TRUE(WaitFor([&] { return !first.CurrentPage<Page>(); }));

    AppProcess second;
    EXPECT_TRUE(second.WaitForLog("OnLaunched() started."));
    EXPECT_EQ(second.End(SIGTERM), 0);
    recording.reset();
    EXPECT_TRUE(first.QuitAndWait());  // the quit under way ends here, not in the next test
}

TEST(LifeCycle, ClosingTheWindowWaitsForARecordingAndOnlyAWhileForTheRest) {
    const auto endedNormally = [] { return Utility::GetOrSetDefaultSettingValue(Settings::NORMAL_EXIT_KEY); };
    AppDriver app;
    std::optional<PendingWork> recording(std::in_place, PendingWork::Kind::Recording);
    // Lives until the test ends, so the quit can finish only by giving it up.
    const PendingWork stuck;  // a camera that never answers

    app.Window().close();
    ASSERT_TRUE(WaitFor([&] { return !app.CurrentPage<Page>(); }));
    RunFor(4s);  // longer than the rest is waited for
    // After 4 s it is the recording alone that still holds up the quit.
    EXPECT_FALSE(endedNormally());

    recording.reset();
    QElapsedTimer sinceRecorded;
    sinceRecorded.start();
    EXPECT_TRUE(WaitFor(endedNormally));
    EXPECT_LT(sinceRecorded.elapsed(), 2500);  // the patience was spent while the recording was finished
    EXPECT_TRUE(PCLUtility::GetLog().contains("Quitting gave up the work that was still under way."));
}

}  // namespace
