#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>
#include <QDirIterator>

#include "ListFiles.h"
#include "cameras/ONVIFDevice.h"
#include "platform/Folders.h"
#include "support/ExpectedReports.h"
#include "support/Paths.h"

namespace {

using FileSystem::ReadFile;
using FileSystem::ReplaceFile;

const QString kManyCameras = "a b c d e f g h i j k l";

/// Runs the statements in a new process of this test, which starts without a cached list, in the same home folder.
#define IN_ANOTHER_INSTANCE(...)                    \
    GTEST_FLAG_SET(death_test_style, "threadsafe"); \
    ASSERT_EXIT(({                                  \
                    __VA_ARGS__;                    \
                    _exit(0);                       \
                }),                                 \
                testing::ExitedWithCode(0), "")

void ExpectInNoFile(const QByteArray& secret) {
    for (QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         files.hasNext();) {
        EXPECT_FALSE(ReadFile(files.next()).contains(secret)) << files.filePath().toStdString();
    }
}

TEST(CameraList, StartsEmptyAndWritesNothing) {
    EXPECT_TRUE(TheList()->empty());
    EXPECT_FALSE(QFile::exists(DataFile()));
}

TEST(CameraList, SurvivesARestartWithNoPasswordInAnyFile) {
    const auto addSecretive = [](DeviceDictionary& cameras) {
        const auto camera = MakeCamera("z");
        camera->sAddress = "rtsp://admin:pw-of/a#ddress@10.0.0.1/main";
        camera->sUriSnapshot = "http://admin:pw-of-snapshot@10.0.0.1/jpg";
        camera->sUriAudioOutput = "admin:pw-of-audio@10.0.0.1/talk";
        camera->listCustomCommands = {{"Plain", "http://10.0.0.1/off"}, {"On", "http://u:pw-of-command@10.0.0.1/on"}};
        camera->onvifDevice = std::make_shared<ONVIFDevice>();
        camera->onvifDevice->muSnapShot.emplace().Uri = "http://10.0.0.1/jpg?user=admin&pwd=pw-of-device";
        cameras.Set(camera);
        return camera;
    };
    IN_ANOTHER_INSTANCE(addSecretive(*TheList()); AddCameras(*TheList(), kManyCameras); SaveTheList());

    ASSERT_EQ(NamesOf(*TheList()), "z " + kManyCameras);
    DeviceDictionary expected;
    const auto loaded = TheList()->Values().front();
    addSecretive(expected)->gID = loaded->gID;
    EXPECT_EQ(CameraListFile::Capture(*TheList())[0].record, CameraListFile::Capture(expected)[0].record);

    const Json file = ParseJson(ReadFile(DataFile()));
    EXPECT_EQ(file.begin().key(), loaded->sID().toStdString());
    EXPECT_TRUE(
        std::ranges::equal(file.front().get_ref<const Json::object_t&>() | std::views::keys,
                           CameraListFile::Capture(expected)[0].record.get_ref<Json::object_t&>() | std::views::keys));
    EXPECT_EQ(file.front().size(), 28u);
    EXPECT_EQ(file.back()["sAddress"], "10.0.0.1");
    EXPECT_EQ(ReadFile(BackupFile()), ReadFile(DataFile()));
    EXPECT_EQ(QFile::permissions(DataFile()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    ExpectInNoFile("pw-of");
}

TEST(CameraList, LoadsClearTextAndProtectsItAtTheNextSave) {
    ReplaceFile(DataFile(),
                "\xEF\xBB\xBF"
                R"({"11111111-2222-3333-4444-555555555555":{"sName":"old","sPassword":"pw-of-old"}})");
    const auto camera = TheList()->Find(QUuid("11111111-2222-3333-4444-555555555555"));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->sPassword, "pw-of-old");

    SaveTheList();
    ExpectInNoFile("pw-of");
    EXPECT_EQ(CamerasIn(DataFile()).Find(camera->gID)->sPassword, "pw-of-old");
}

TEST(CameraList, KeepsPasswordsThatItCannotOpen) {
    StoreCameras("same renamed replaced");
    const Json before = ParseJson(ReadFile(DataFile()));
    FileSystem::RemoveFile(Folders::Config() + "/data-protection.key");

    const auto cameras = TheList()->Values();
    EXPECT_TRUE(cameras[0]->sPassword.isNull());
    cameras[1]->sName = "new";
    cameras[2]->sPassword = "another";
    SaveTheList();
    cameras[1]->sName = "newer";
    SaveTheList();

    const Json after = ParseJson(ReadFile(DataFile()));
    for (const auto& camera : {cameras[0], cameras[1]}) {
        const std::string sKey = camera->sID().toStdString();
        EXPECT_EQ(after[sKey]["sPassword"], before[sKey]["sPassword"]);
    }
    EXPECT_EQ(CamerasIn(DataFile()).Values()[2]->sPassword, "another");
}

TEST(CameraList, AKillDuringSavesLeavesTheOldOrTheNewList) {
    StoreCameras(kManyCameras);
    std::set<QString> seen;
    for (int iRound = 0; iRound < 30 || seen.size() < 2; ++iRound) {
        const pid_t saver = fork();
        if (saver == 0) {
            auto [cameras, stored] = CameraListFile::Parse(ReadFile(DataFile()));
            for (;;) {
                for (const auto& camera : cameras) camera->sModel += "+";
                stored = CameraListFile::Save(stored, CameraListFile::Capture(cameras));
                CameraListFile::Backup();
            }
        }
        std::this_thread::sleep_for(iRound * 5ms);
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);

        for (const QString& sPath : {DataFile(), BackupFile()}) {
            if (sPath == BackupFile() && !QFile::exists(sPath)) continue;
            const auto cameras = CamerasIn(sPath);
            ASSERT_EQ(NamesOf(cameras), kManyCameras);
            ASSERT_EQ(cameras.Values().front()->sModel, cameras.Values().back()->sModel);
            seen.insert(cameras.Values().front()->sModel);
        }
    }
}

TEST(CameraList, ATruncatedListLoadsTheBackupAndIsNotDestroyed) {
    ExpectedReports reports({"Backup data is used."});
    StoreCameras(kManyCameras);
    ASSERT_TRUE(CameraListFile::Backup());
    StoreCameras("newest");
    const QByteArray truncated = ReadFile(DataFile()).chopped(20);
    ReplaceFile(DataFile(), truncated);

    EXPECT_EQ(NamesOf(*TheList()), kManyCameras);
    EXPECT_EQ(reports.Count(), 1);
    SaveTheList();
    EXPECT_EQ(NamesOf(CamerasIn(DataFile())), kManyCameras);
    EXPECT_EQ(ReadFile(DataFile() + ".damaged"), truncated);
}

TEST(CameraList, OnlyASoundListAbove6000BytesBecomesTheBackup) {
    StoreCameras("a");
    const QByteArray list = ReadFile(DataFile());
    const std::pair<QByteArray, bool> cases[] = {
        {list.leftJustified(6000), false},
        {list.leftJustified(6001), true},
        {list.chopped(1).leftJustified(7000), false},
        {QByteArray("{}").leftJustified(7000), false},
    };
    for (const auto& [text, bCopied] : cases) {
        ReplaceFile(BackupFile(), "before");
        ReplaceFile(DataFile(), text);
        CameraListFile::Backup();
        EXPECT_EQ(ReadFile(BackupFile()), bCopied ? text : "before");
    }
}

TEST(CameraList, KeepsWhatAnotherInstanceHasDone) {
    if (!QFile::exists(DataFile())) StoreCameras("a b c d");
    const auto cameras = TheList()->Values();
    IN_ANOTHER_INSTANCE(TheList()->Remove(cameras[0]->gID); cameras[1]->sName = "B"; AddCameras(*TheList(), "theirs");
                        SaveTheList());

    cameras[0]->fAudioVolume = 0.5;
    cameras[2]->sName = "C";
    TheList()->Remove(cameras[3]->gID);
    AddCameras(*TheList(), "ours");
    for (int i = 0; i < 2; ++i) {
        SaveTheList();
        EXPECT_EQ(NamesOf(CamerasIn(DataFile())), "B C ours theirs");
    }
}

TEST(CameraList, IsOneObjectWhateverOverlaps) {
    StoreCameras("stored");
    auto first = IPCameraUtility::GetDeviceDictionary();
    auto second = IPCameraUtility::GetDeviceDictionary();
    const auto other = std::make_shared<DeviceDictionary>();
    AddCameras(*other, "saved");
    Await(IPCameraUtility::SaveDictDeviceAsync(other));

    EXPECT_EQ(Await(std::move(first)), TheList());
    EXPECT_EQ(Await(std::move(second)), TheList());
    EXPECT_NE(TheList(), other);
    EXPECT_EQ(NamesOf(*TheList()), "saved");
}

TEST(CameraList, AFailedSaveLeavesTheFileAndIsMadeUpForLater) {
    StoreCameras("a");
    AddCameras(*TheList(), "b");
    const QString sLock = CameraListFile::PathOf("DictDevice.lock");
    FileSystem::RemoveFile(sLock);
    FileSystem::CreateFolder(sLock);
    SaveTheList();
    EXPECT_EQ(NamesOf(CamerasIn(DataFile())), "a");

    QDir().rmdir(sLock);
    SaveTheList();
    EXPECT_EQ(NamesOf(CamerasIn(DataFile())), "a b");
}

TEST(CameraList, NeitherTheListNorItsLockIsOpenedThroughALink) {
    ASSERT_TRUE(TheList()->empty());
    // Another program's list, which a link in place of this one's would have read and written.
    StoreCameras("x");
    const QString sOutside = TempPath("another list");
    FileSystem::Rename(DataFile(), sOutside);
    const QByteArray outside = ReadFile(sOutside);
    const QString sDangling = TempPath("not to be made");
    const std::pair<QString, QString> links[] = {{DataFile(), sOutside},
                                                 {CameraListFile::PathOf("DictDevice.lock"), sDangling}};
    QString sNames = "a";
    for (const auto& [sPath, sTarget] : links) {
        FileSystem::RemoveFile(sPath);
        ASSERT_TRUE(QFile::link(sTarget, sPath));
        AddCameras(*TheList(), sNames.right(1));
        SaveTheList();
        const std::string sCase = sPath.toStdString();
        EXPECT_EQ(ReadFile(sOutside), outside) << sCase;
        EXPECT_FALSE(FileSystem::Exists(sDangling)) << sCase;
        EXPECT_TRUE(QFileInfo(sPath).isFile() && !QFileInfo(sPath).isSymLink()) << sCase;
        EXPECT_TRUE(QFileInfo(sPath + ".damaged").isSymLink()) << sCase << ": set aside";
        EXPECT_EQ(NamesOf(CamerasIn(DataFile())), sNames) << sCase;
        sNames += " b";
    }
}

}  // namespace
