/*
 * Works the settings page's export, import and merge commands, and the page that plays a video
 * file, by clicking and by handing paths to the file picker. Each test makes its files under
 * TempPath, takes the message that the app shows and then looks at the effect: the list in memory
 * through TheList(), the stored one through CamerasIn(DataFile()), or the file written. Messages
 * have to be taken before the next command is clicked, since each belongs to the command before
 * it.
 */
#include <gtest/gtest.h>

#include "cameras/list/Import.h"
#include "cameras/list/ListFiles.h"
#include "pages/single/Watching.h"
#include "support/ExpectedReports.h"
#include "support/Media.h"
#include "support/MediaJudge.h"
#include "support/Paths.h"
#include "support/RtspServer.h"

namespace {

// Needs the settings page to be open. simplified() turns line breaks and runs of blanks into
// single blanks and trims the ends, so a message of several lines can be compared as one.
QString Import(Driver& app, const QString& sPath) {
    app.Click("btImport");
    app.PickFile(sPath);
    return app.TakeMessage().simplified();
}

TEST(Transfer, ExportedCamerasImportIntoAnEmptyListOnceAndPlay) {
    StayWindowed();
    RtspServer server({{"color", "red"}}, {{"user", "admin"}, {"password", "secret"}});
    const auto yard = StreamCamera("Yard", NVTType::RTSP, server.Url());
    // The server asks for this login, so the picture at the end of the test also proves that user
    // name and password survived the export and the import.
    yard->sUserName = "admin";
    yard->sPassword = "secret";
    ListCameras({StreamCamera("Private", NVTType::RTSP, server.Url()), yard});
    const QString sFile = TempPath("cameras.config5");
    AppDriver app;
    app.Click("btSettings");

    app.Click("btExport");
    // Deleted from the last row upwards, because removing row 0 first would turn row 1 into row 0.
    app.Click("device1/btDelete");
    app.Click("device0/btDelete");
    app.Click("buttonDeviceSelectionOK");
    EXPECT_EQ(app.TakeMessage(), "No devices have been selected.");

    app.Click("btExport");
    app.Find("device1");
    app.Screenshot("export");
    app.Click("device0/btDelete");
    app.Click("buttonDeviceSelectionOK");
    app.PickFile(sFile);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(sFile); }));
    // The file carries the camera's login, so neither the group nor others may read it. The result
    // is zero just when both bits are clear.
    EXPECT_FALSE(QFile::permissions(sFile) & (QFile::ReadGroup | QFile::ReadOther));
    // Rows deleted in the export's selection are left out of the file but stay in the camera list.
    EXPECT_EQ(NamesOf(*TheList()), "Private Yard");

    // Emptied so that Yard is new to the list. The second import of the same file then meets a
    // camera that is there already and must add no duplicate.
    ListCameras({});
    EXPECT_EQ(Import(app, sFile), "The following devices have been imported: Yard");
    EXPECT_EQ(Import(app, sFile), "No new devices have been found.");
    EXPECT_EQ(NamesOf(CamerasIn(DataFile())), "Yard");
    app.Click("btBack");
    app.Click("tile0");
    EXPECT_TRUE(Shows(app, "red"));
}

TEST(Transfer, AWrongFileGivesAFailureTextAloneAndChangesNothing) {
    const std::tuple<QString, QByteArray, QString> cases[] = {
        {"a.c", "x", "The file name seems to be incorrect: a.c"},
        {"empty.config5", "", "No import data has been found."},
        {"damaged.config5", "not a list", "Importing device list from file damaged.config5 failed with error: "},
        {"damaged.config4", "not a list", "Importing device list from file damaged.config4 failed with error: "},
        {"cameras.txt", "not a list", "Importing device list from file cameras.txt failed with error: "},
    };
    const ExpectedReports reports;
    StoreCameras("Yard");
    AppDriver app;
    app.Click("btSettings");
    for (const auto& [sName, content, sMessage] : cases) {
        FileSystem::ReplaceFile(TempPath(sName), content);
        // Just the start is compared, since the error's own text follows. Import trims the end of
        // the message, so the blank that closes "error: " is still there only if some text comes
        // after it: a failure without a reason would not pass.
        EXPECT_EQ(Import(app, TempPath(sName)).left(sMessage.size()), sMessage);
    }
    // A file that cannot be read is not one that the cloud has yet to bring.
    const QString sReadError = "An error occurred. Please report it to us if this keeps happening. ";
    EXPECT_EQ(Import(app, TempPath("missing.config5")).left(sReadError.size()), sReadError);
    // A folder with the right ending exists but cannot be read as a file, unlike the missing path
    // before it. Both must give the read error.
    QDir().mkpath(TempPath("folder.config5"));
    EXPECT_EQ(Import(app, TempPath("folder.config5")).left(sReadError.size()), sReadError);
    EXPECT_EQ(NamesOf(*TheList()), "Yard");
}

TEST(Transfer, AnImportOfManyCamerasNamesAScreenfulOfThem) {
    DeviceDictionary::Records cameras;
    for (int i = 0; i < 500; ++i) {
        cameras.push_back(StreamCamera(QString("Gate %1").arg(i), NVTType::RTSP, QUrl("rtsp://10.0.0.1/main")));
    }
    FileSystem::ReplaceFile(TempPath("many.config5"), IPCameraUtility::ExportCameras(cameras));
    AppDriver app;
    app.Click("btSettings");
    // The steps are taken one by one and not through Import, as the dialog has to stay open for
    // the pictures and the line breaks are counted below.
    app.Click("btImport");
    app.PickFile(TempPath("many.config5"));
    app.Find("messageDialog");
    for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
        app.Resize(size.width(), size.height());
        app.Screenshot(QString("import-many-%1").arg(size.width()));
    }
    const QStringList lines = app.TakeMessage().split('\n');
    // One heading, ten names and the closing line make 12, and 500 - 10 leaves the 490 of that
    // last line. The size is asserted first because lines[1] needs it.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[1].trimmed(), "Gate 0");
    EXPECT_EQ(lines.last(), "and 490 more");
    EXPECT_EQ(TheList()->size(), 500u);
}

TEST(Transfer, MergingGivesOneVideoAndOneAudioTrackAndNeverOverwritesAnInput) {
    const QString sVideo = TempPath("CLIP.MP4");
    const QString sAudio = TempPath("clip.wav");
    RunFfmpeg("-f lavfi -i testsrc2=s=160x120:d=1 -c:v libx264 -f mp4 " + sVideo);
    RunFfmpeg("-f lavfi -i sine=d=1:r=8000 " + sAudio);
    // A second path to the same video: comparing path names would not notice that writing here
    // destroys the input.
    QFile::link(sVideo, TempPath("link.mp4"));
    const QByteArray recording = FileSystem::ReadFile(sVideo);
    AppDriver app;
    app.Click("btSettings");
    // The picker comes up three times, for the video, the sound and the output, in this order. The
    // suggested name is read before the third pick replaces it.
    const auto merge = [&](const QString& sSound, const QString& sOutput) {
        app.Click("btMergeMediaFiles");
        app.PickFile(sVideo);
        app.PickFile(sSound);
        EXPECT_EQ(app.Text("filePicker/tbFileName"), "CLIP_with_audio.mp4");
        app.PickFile(sOutput);
        return app.TakeMessage();
    };

    EXPECT_EQ(merge(sAudio, TempPath("both.mp4")), "Video and audio have been merged into file: both.mp4");
    // The generated video has no sound, so the audio track can have come only from the second
    // file.
    EXPECT_EQ(TracksOf(TempPath("both.mp4")), (QStringList{"video", "audio"}));
    EXPECT_TRUE(Plays(TempPath("both.mp4")));

    EXPECT_EQ(merge(sAudio, sVideo), "Video and audio failed to merge.");
    EXPECT_EQ(merge(sAudio, TempPath("link.mp4")), "Video and audio failed to merge.");
    // Compared inside EXPECT_TRUE, so a difference does not print two whole videos.
    EXPECT_TRUE(FileSystem::ReadFile(sVideo) == recording);

    FileSystem::ReplaceFile(TempPath("noise.wav"), "no sound");
    EXPECT_TRUE(merge(TempPath("noise.wav"), TempPath("none.mp4")).startsWith("An error occurred."));
    EXPECT_FALSE(QFile::exists(TempPath("none.mp4")));
}

TEST(SparePages, TheVideoFilePagePlaysThePickedFileOrGoesBack) {
    RunFfmpeg("-f lavfi -i color=blue:s=160x120:d=1 -c:v libx264 " + TempPath("blue.mp4"));
    AppDriver app;
    app.Open(PageId::PlayVideoFile);
    // An empty path is a picker closed without a choice; the page has nothing to play and must
    // give way to the main page.
    app.PickFile({});
    EXPECT_TRUE(app.WaitForPage(PageId::MainPage));
    app.Open(PageId::PlayVideoFile);
    app.PickFile(TempPath("blue.mp4"));
    EXPECT_TRUE(WaitFor([&] { return ColorName(app.ColorAt(app.Find("me"))) == "blue"; }));
    app.Open(PageId::ShellPageDebug);
    app.Click("navigationView/btPane");
}

}  // namespace
