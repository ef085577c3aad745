/*
 * Records camera streams through the app and checks what is left on the disk, in the log and in
 * the settings. A test starts a local server, lists its camera, opens the app, starts recording
 * and then interrupts or ends it, for instance by a stop, a refresh, a lost camera, a full disk or
 * a kill. A running recording is a fragmented file ending in _backup.mp4; finishing rebuilds it
 * into a plain MP4, or into one ending in _with_audio.mp4 for G.711 sound. SetTimeScale stretches
 * or shortens the app's delays to reach moments that are otherwise too brief or too far off.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QThread>

#include <csignal>
#include <functional>
#include <future>

#include "Watching.h"
#include "cameras/snapshots/Snapshot.h"
#include "driver/AppProcess.h"
#include "driver/Recordings.h"
#include "platform/FileSystem.h"
#include "support/ExpectedReports.h"
#include "support/MediaJudge.h"
#include "support/RtspServer.h"
#include "support/SimulatedDevice.h"
#include "support/SmallDisk.h"

namespace {

using Utility::SetSettingValue;

class Recording : public testing::Test {
protected:
    void SetUp() override {
        StayWindowed();
        SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
    }

    /// Lists a camera and gives the argument that opens it.
    QString List(const RtspServer& server, const QString& sName = "Yard") {
        _camera = StreamCamera(sName, NVTType::RTSP, server.Url());
        ListCameras({_camera});
        return "GID=" + _camera->sID();
    }

    // Reads the seconds from the status text: in 00:07 the part after the first colon starts with
    // 07, which gives 7. The minutes are ignored, so this suits recordings shorter than a minute.
    // Text that is no number counts as 0.
    [[nodiscard]] static bool HasRun(Driver& app, int iSeconds) {
        return WaitFor([&] {
            return app.IsShown("borderRecordingStatus") &&
                   app.Text("borderRecordingStatus").section(':', 1).left(2).toInt() >= iSeconds;
        });
    }
    // Waits for a moving picture before it presses Record, so a stream that stands still gives
    // false here and no recording is started.
    [[nodiscard]] static bool Record(Driver& app, int iSeconds = 1) {
        if (!ShowsMotion(app)) return false;
        Command(app, "abbRecord");
        return HasRun(app, iSeconds);
    }

    std::shared_ptr<NVTInfo> _camera;
    ExpectedReports _counts{{"Positive experience: "}};
};

TEST_F(Recording, AStopGivesOnePlayableFileAndAnnouncesIt) {
    RtspServer server({{"codec", "h265"}, {"audio", "aac"}});
    // The leading dots, the slashes and the colon each become one underscore in the file name:
    // ../a\b:c gives ___a_b_c, which cannot lead out of the folder.
    AppDriver app(List(server, "../a\\b:c"));
    ASSERT_TRUE(Record(app, 2));
    EXPECT_TRUE(IsMarkedAsRecording());
    app.MoveTo({220, 220});
    app.Screenshot("recording");

    Command(app, "abbStopRecording");
    const QString sToast = app.Text("tbToastContent");
    app.Screenshot("recording-finished");
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("borderRecordingStatus"); }));
    const QStringList files = Recordings();
    ASSERT_EQ(files, Recordings("___a_b_c ????"
                                "-??"
                                "-?? ??????.mp4"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(sToast.endsWith(files[0])) << qPrintable(sToast);
    EXPECT_TRUE(Plays(files[0]));
    EXPECT_GE(DurationOf(files[0]), 2);
    EXPECT_EQ(TracksOf(files[0]), (QStringList{"video", "audio"}));
    EXPECT_FALSE(IsMarkedAsRecording());
    EXPECT_TRUE(WaitFor([&] { return !Await(Snapshot::GetLastSnapshotFileAsync(_camera->sID())).isNull(); }));
}

TEST_F(Recording, G711SoundIsMergedAndTheIntermediateFilesGoWhenThatIsSet) {
    RtspServer server(nlohmann::json{{"audio", "pcmu"}});
    // The name itself holds _backup and .mp4, so an ending replaced anywhere but at the end of the
    // file name would show up below.
    AppDriver app(List(server, "mp4cam_backup.mp4"));
    // The first round keeps the intermediate files and the second removes its own, so four files
    // are expected: three of the first round and the merged one of the second.
    for (const bool bRemove : {false, true}) {
        SetSettingValue(Settings::REMOVE_INTERMEDIATE_RECORDING_FILES, bRemove);
        ASSERT_TRUE(Record(app, 2));
        Command(app, "abbStopRecording");
        ASSERT_TRUE(WaitFor([&] { return !app.IsShown("borderRecordingStatus"); }));
    }

    const QStringList merged = Recordings("mp4cam_backup.mp4 *_with_audio.mp4");
    ASSERT_EQ(merged.size(), 2);
    const QString sFirst = merged[0].chopped(qstrlen("_with_audio.mp4"));
    EXPECT_EQ(Recordings(), (QStringList{sFirst + ".wav", sFirst + "_video_only.mp4", merged[0], merged[1]}));
    for (const QString& sFile : merged) {
        EXPECT_TRUE(Plays(sFile));
        EXPECT_NEAR(DurationOf(sFile, "a"), DurationOf(sFile), 1);
    }
}

TEST_F(Recording, ARefreshBeginsANewFileAndLeavingFinishesIt) {
    RtspServer server;
    AppDriver app(List(server));
    ASSERT_TRUE(Record(app));
    Command(app, "btRefresh");
    ASSERT_TRUE(WaitForRecordingStarts(2) && HasRun(app, 1));
    EXPECT_TRUE(IsMarkedAsRecording());

    Command(app, "abbBack");
    ASSERT_TRUE(WaitForFinishedRecordings(2));
    for (const QString& sFile : Recordings()) EXPECT_TRUE(Plays(sFile));
    EXPECT_FALSE(IsMarkedAsRecording());
    // One session is closed by the refresh and one by leaving the page.
    EXPECT_EQ(server.Count("TEARDOWN"), 2);
}

TEST_F(Recording, GoesOnAfterTheCameraWasOffButNotWithTheNextCamera) {
    RtspServer server;
    RtspServer other(nlohmann::json{{"color", "red"}});
    const QString sArguments = List(server);
    ListCameras({_camera, StreamCamera("Other", NVTType::RTSP, other.Url())});
    AppDriver app(sArguments);
    ASSERT_TRUE(Record(app));

    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("borderRecordingStatus"); }));
    EXPECT_TRUE(IsMarkedAsRecording());
    server.Restart();
    ASSERT_TRUE(WaitForRecordingStarts(2) && HasRun(app, 1));

    Command(app, "btNextCamera");
    ASSERT_TRUE(Shows(app, "red"));
    RunFor(1s);
    EXPECT_FALSE(IsMarkedAsRecording());
    // A digit before .mp4 rules out files still ending in _backup, and the comparison with the
    // full list rules out a file of the other camera.
    ASSERT_EQ(Recordings(), Recordings("Yard *[0-9].mp4"));
    ASSERT_EQ(Recordings().size(), 2);
    for (const QString& sFile : Recordings()) EXPECT_TRUE(Plays(sFile));
}

TEST_F(Recording, AStopWhileTheCameraIsOffEndsItAndNothingResumes) {
    RtspServer server;
    AppDriver app(List(server));
    ASSERT_TRUE(Record(app));

    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("borderRecordingStatus"); }));
    // The file has ended, the recording has not.
    EXPECT_TRUE(app.IsShown("abbStopRecording"));
    EXPECT_FALSE(app.IsShown("abbRecord"));
    app.Screenshot("recording-resumes");
    Command(app, "abbStopRecording");
    ASSERT_TRUE(WaitFor([&] { return app.IsShown("abbRecord"); }));
    EXPECT_FALSE(app.IsShown("abbStopRecording"));
    EXPECT_FALSE(IsMarkedAsRecording());

    server.Restart();
    ASSERT_TRUE(ShowsMotion(app));
    RunFor(1s);  // many times the wait of a resume for its picture
    EXPECT_TRUE(app.IsShown("abbRecord"));
    // The one start in the log is that of the first file; a resume would have added a second.
    EXPECT_EQ(PCLUtility::GetLog().count(kRecordingStarted), 1);
    ASSERT_TRUE(WaitForFinishedRecordings(1));
    EXPECT_TRUE(Plays(Recordings().value(0)));
}

/// Runs `action` as soon as the log takes an entry that holds `sEntry`, written on this thread, in the middle of
/// whatever writes it.
class OnLogEntry {
public:
    // A Qt message handler is a plain function that carries no object, so entry and action are
    // static and only one instance may exist at a time. Both are set before the handler that reads
    // them is installed. The filter rule turns on the debug entries of the category that the
    // handler watches.
    OnLogEntry(QString sEntry, std::function<void()> action) {
        s_sEntry = std::move(sEntry);
        s_action = std::move(action);
        QLoggingCategory::setFilterRules("kestrove.log.debug=true");
        s_previous = qInstallMessageHandler(&Handle);
    }
    // The handler is taken out before the action is dropped. The action must not stay behind in
    // the static, as it may refer to locals of the test.
    ~OnLogEntry() {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules({});
        s_action = {};
    }
    OnLogEntry(const OnLogEntry&) = delete;
    OnLogEntry& operator=(const OnLogEntry&) = delete;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& sMessage) {
        if (qstrcmp(context.category, "kestrove.log") != 0) return s_previous(type, context, sMessage);
        // The thread is tested first, so other threads do not touch the action here. It is emptied
        // before it runs, so it runs once, even if it writes a matching entry itself.
        if (QThread::currentThread() == qApp->thread() && s_action && sMessage.contains(s_sEntry))
            std::exchange(s_action, {})();
    }

    static inline QString s_sEntry;
    static inline std::function<void()> s_action;
    static inline QtMessageHandler s_previous = nullptr;
};

/// Keeps every worker thread busy from `Hold` until `Release`, so that work handed to them waits.
class HeldWorkers {
public:
    ~HeldWorkers() { Release(); }
    // Hands over many more waiting jobs than there are cores: with 8 cores 4 * 32 = 128, with 64
    // cores 4 * 64 = 256. Each job owns a copy of the shared future, so one that starts after this
    // object is gone still finds it valid.
    void Hold() {
        for (int i = 0; i < 4 * std::max(32, QThread::idealThreadCount()); ++i)
            Detach(RunOnWorker([held = _held] { held.wait(); }));
    }
    void Release() {
        // A promise can be fulfilled only once and throws on a second try; the flag makes a later
        // call, such as the destructor's, do nothing.
        if (!std::exchange(_bReleased, true)) _release.set_value();
    }

private:
    std::promise<void> _release;
    std::shared_future<void> _held = _release.get_future().share();
    bool _bReleased = false;
};

TEST_F(Recording, AStopWhileTheResumedFileIsBegunEndsItAndNoFileFollows) {
    RtspServer server;
    AppDriver app(List(server));
    ASSERT_TRUE(Record(app));
    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("borderRecordingStatus"); }));
    // The first file is finished before the workers are held, so its own work is not caught with
    // that of the second.
    ASSERT_TRUE(WaitForFinishedRecordings(1));

    // The resumed file's beginning is held on its way to the disk while Stop is pressed.
    HeldWorkers workers;
    bool bHeld = false;
    const OnLogEntry hold("Starting fragmented MP4", [&] {
        workers.Hold();
        bHeld = true;
    });
    server.Restart();
    ASSERT_TRUE(WaitFor([&] { return bHeld; }));
    Command(app, "abbStopRecording");
    workers.Release();
    ASSERT_TRUE(WaitFor([&] { return app.IsShown("abbRecord"); }));
    RunFor(1s);  // many times the wait of a resume for its picture
    EXPECT_TRUE(app.IsShown("abbRecord"));
    EXPECT_FALSE(IsMarkedAsRecording());
    EXPECT_EQ(PCLUtility::GetLog().count(kRecordingStarted), 1);
    EXPECT_TRUE(WaitForFinishedRecordings(1)) << qPrintable(Recordings().join('\n'));
}

TEST_F(Recording, TheLengthLimitBeginsANewFile) {
    SetSettingValue(Settings::sRecordingMaxLengthMinKey, 1);
    RtspServer server;
    AppDriver app(List(server));
    ASSERT_TRUE(ShowsMotion(app));
    // The limit of one minute passes in 60 * 0.05 = 3 s, which is also the least length expected
    // of the first file below.
    SetTimeScale(0.05);
    Command(app, "abbRecord");
    ASSERT_TRUE(WaitForRecordingStarts(2));
    SetTimeScale(1);
    ASSERT_TRUE(HasRun(app, 1));
    // The new file continues the running stream: a reconnect would have sent a second PLAY.
    EXPECT_EQ(server.Count("PLAY"), 1);

    Command(app, "abbBack");
    ASSERT_TRUE(WaitForFinishedRecordings(2));
    EXPECT_GE(DurationOf(Recordings()[0]), 3);
    for (const QString& sFile : Recordings()) EXPECT_TRUE(Plays(sFile));
}

TEST_F(Recording, LowSpaceDeletesTheOldestRecordingAndNothingElse) {
    const SmallDisk disk;
    SetSettingValue(Settings::sMediaStorageFolderTokenKey, disk.Path({}));
    const QDir videos = MediaFolder();
    // The files are created in this order. Three are older than oldest.mp4 but must stay: one is
    // not in the media folder and two are no videos. The survival of newer.mp4 shows that deletion
    // stops after one file.
    const QStringList paths{disk.Path("holiday.mp4"), videos.filePath("notes.txt"), videos.filePath("sound.wav"),
                            videos.filePath("oldest.mp4"), videos.filePath("newer.mp4")};
    for (const QString& sPath : paths) {
        FileSystem::CreateFile(sPath);
        RunFor(20ms);  // for distinct creation times
    }

    RtspServer server;
    AppDriver app(List(server));
    app.Resize(640, 480);
    ASSERT_TRUE(Record(app));
    ASSERT_TRUE(app.WaitForText(" Free space (GB): 0.00"));
    app.MoveTo({220, 220});
    app.Screenshot("recording-low-space");
    for (const QString& sPath : paths)
        EXPECT_EQ(QFile::exists(sPath), !sPath.endsWith("oldest.mp4")) << qPrintable(sPath);
    EXPECT_EQ(Recordings("Yard *_backup.mp4").size(), 1);
}

TEST_F(Recording, AnOnvifCameraWhoseJpegProfileIsNearerTheWindowIsViewedAndRecordedInH264) {
    // The device's JPEG encoder gives 1280 by 720, nearer this window than the 1920 by 1080 of its H.264 one.
    RtspServer server(
        nlohmann::json::array({{{"path", "/main"}}, {{"path", "/jpeg"}, {"codec", "jpeg"}, {"color", "red"}}}));
    SimulatedDevice device({{"stream_uri", "rtsp://{host}:" + std::to_string(server.Port()) + "/{profile}"}});
    const auto camera = std::make_shared<NVTInfo>("Front door", "", "", device.Address(), SimulatedDevice::kUser,
                                                  SimulatedDevice::kPassword);
    camera->mvtTye = NVTType::ONVIF;
    camera->bONVIFInfoPending = true;
    ListCameras({camera});

    AppDriver app;
    ASSERT_TRUE(WaitFor([&] { return !camera->bONVIFInfoPending; }));
    app.Click("tile0");
    ASSERT_TRUE(Record(app, 2));  // the JPEG stream stands still
    Command(app, "abbStopRecording");
    ASSERT_TRUE(WaitForFinishedRecordings(1));
    const QStringList files = Recordings();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(Plays(files[0]));
}

TEST_F(Recording, AFailedRebuildLeavesOnlyTheFragmentedFile) {
    const SmallDisk disk;
    SetSettingValue(Settings::sMediaStorageFolderTokenKey, disk.Path({}));
    RtspServer server;
    AppDriver app(List(server));
    ASSERT_TRUE(Record(app, 2));
    // The rebuild begins a moment after the end of the fragmented file has been written.
    SetTimeScale(10);
    Command(app, "abbStopRecording");
    ASSERT_TRUE(WaitFor([&] { return app.Text("borderRecordingStatus").contains("Finishing"); }));
    RunFor(1s);
    // By now the fragmented file is complete and the stretched delay still holds back the rebuild,
    // which then finds no room.
    disk.Fill();
    SetTimeScale(1);

    EXPECT_TRUE(app.Text("tbToastContent").endsWith("_backup.mp4"));
    ASSERT_EQ(Recordings(), Recordings("*_backup.mp4"));
    EXPECT_TRUE(Plays(Recordings().at(0)));
}

TEST_F(Recording, OneThatHoldsNoPictureLeavesNoFileAndSaysWhy) {
    // The view joins 0.2 s after a key frame, and the next comes after 40 s.
    RtspServer server(nlohmann::json{{"codec", "h265"}, {"open_gop", true}, {"skipped", 5}, {"gop", 1000}});
    AppDriver app(List(server));
    // The bars hide a few seconds after the page opens, which on a busy machine can be before the stream plays.
    ASSERT_TRUE(WaitFor([&] { return app.IsShown("ucdv") && !app.IsShown("gWait"); }));
    Command(app, "abbRecord");
    ASSERT_TRUE(HasRun(app, 3));
    Command(app, "abbStopRecording");
    ASSERT_TRUE(WaitFor([&] { return app.Text("tbToastContent").startsWith("Nothing could be recorded"); }));
    app.Screenshot("nothing-recorded");
    EXPECT_TRUE(app.Text("tbToastContent").contains("no key frame")) << qPrintable(app.Text("tbToastContent"));
    ASSERT_TRUE(WaitFor([&] { return !app.IsShown("borderRecordingStatus"); }));
    RunFor(1s);
    EXPECT_EQ(Recordings(), QStringList());
}

TEST_F(Recording, NoOtherFileIsThereUntilTheRebuiltOnePlays) {
    RtspServer server;
    AppDriver app(List(server));
    ASSERT_TRUE(Record(app, 2));
    SetTimeScale(5);
    Command(app, "abbStopRecording");
    // The app may be killed while it finishes: what it leaves must play, or be the fragmented file that always does.
    QStringList others;
    // The first file seen without the _backup ending is judged at once. One written in place under
    // its final name would be caught half done.
    ASSERT_TRUE(WaitFor([&] {
        others = Recordings();
        others.removeIf([](const QString& sPath) { return sPath.endsWith("_backup.mp4"); });
        return !others.isEmpty();
    }));
    SetTimeScale(1);
    EXPECT_TRUE(Plays(others[0]));
}

TEST_F(Recording, IsResumedAfterAKillAndFinishedAtATermination) {
    RtspServer server(nlohmann::json{{"audio", "pcma"}});
    const QString sArguments = List(server);
    SetSettingValue(Settings::sRecordingKey, true);  // there is no clicking in another process
    {
        AppProcess killed({sArguments});
        ASSERT_TRUE(killed.WaitForLog(kRecordingStarted));
        // Between two fragments: the judge would complain of half a picture.
        QFileInfo file(Recordings().at(0));
        // With caching, the second size would be the first one again, and the wait could end while
        // the file is still growing.
        file.setCaching(false);
        ASSERT_TRUE(WaitFor([&] {
            const qint64 iSize = file.size();
            RunFor(1s);
            return iSize > 20'000 && iSize == file.size();
        }));
        // SIGKILL leaves the app no chance to finish, so the file has to play just as it was cut
        // off.
        killed.End(SIGKILL);
    }
    const QString sCutOff = Recordings().at(0);
    EXPECT_TRUE(Plays(sCutOff));

    AppProcess terminated({sArguments});
    ASSERT_TRUE(terminated.WaitForLog(kRecordingStarted));
    EXPECT_EQ(terminated.End(SIGTERM), 0);
    // The file of the killed process stays as it was, while the terminated process finished its
    // own before it exited with 0.
    EXPECT_EQ(Recordings("*_backup.mp4"), QStringList{sCutOff});
    ASSERT_EQ(Recordings("*_with_audio.mp4").size(), 1);
    EXPECT_TRUE(Plays(Recordings("*_with_audio.mp4")[0]));
    // An orderly end does not clear the mark, so the next start would record again.
    EXPECT_TRUE(IsMarkedAsRecording());
}

}  // namespace
