#include "core/Files.h"

#include <sys/stat.h>

#include <functional>

#include <QDir>
#include <QFileInfo>

#include "core/App.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TestHelpers.h"
#include "support/NotOurFile.h"

using namespace Utility;
using testing::ElementsAre;

namespace {

TEST(Files, TextsAreReplacedWholeAndReadByTheirMark) {
    const QString sFolder = Folders::Local();
    EXPECT_FALSE(Await(ReadAllTextAsync(sFolder, "a")));
    Await(WriteAllTextAsync(sFolder, "a", "a much longer text"));
    Await(WriteAlltextAsync(sFolder + "/a", "é"));
    EXPECT_EQ(FileSystem::ReadFile(sFolder + "/a"), "\xC3\xA9");
    EXPECT_TRUE(Await(DoesFileExistAsync(sFolder, "a")));
    EXPECT_FALSE(Await(DoesFolderExistAsync(sFolder, "a")));

    for (const char* sHex : {"efbbbf c3a9", "fffe e900", "feff 00e9"}) {
        FileSystem::ReplaceFile(sFolder + "/a", QByteArray::fromHex(sHex));
        EXPECT_EQ(Await(ReadAllTextAsync(sFolder, "a")), "é") << sHex;
    }
}

/// A file of the app's folder in whose place stands what is no regular file of this user is set aside, never read nor
/// written through, and waits for nobody.
TEST(Files, WhatStandsInPlaceOfAFileOfTheFolderIsSetAside) {
    const QString sFolder = Folders::Local();
    const QString sOutside = Folders::Cache() + "/another program's file";
    const QString sDangling = Folders::Cache() + "/not to be made";
    for (const auto& kind : NotOurFiles(sOutside, sDangling)) {
        SCOPED_TRACE(kind.sWhat);
        FileSystem::ReplaceFile(sOutside, "keep");
        const QString sPath = sFolder + "/a";
        kind.make(sPath);
        EXPECT_FALSE(Await(ReadAllTextAsync(sFolder, "a"), 10s).has_value());
        EXPECT_TRUE(FileSystem::Exists(sPath + ".damaged"));
        EXPECT_FALSE(FileSystem::Exists(sPath));
        kind.make(sPath);
        Await(WriteAllTextAsync(sFolder, "a", "mine"), 10s);
        EXPECT_EQ(FileSystem::ReadFile(sPath), "mine");
        EXPECT_FALSE(QFileInfo(sPath).isSymLink());
        EXPECT_EQ(FileSystem::ReadFile(sOutside), "keep");
        EXPECT_FALSE(QFileInfo::exists(sDangling));
        for (const QString& sLeft : {sPath, sPath + ".damaged", sPath + ".damaged2"}) QFile::remove(sLeft);
    }
}

TEST(Files, ANameCannotLeaveItsFolder) {
    FileSystem::ReplaceFile(Folders::Local() + "/../outside", "x");
    for (const QString sName : {"../outside", "/etc/passwd", "..", ""}) {
        EXPECT_FALSE(Await(DoesFileExistAsync(Folders::Local(), sName)));
        EXPECT_EQ(FailureOf(ReadAllTextAsync(Folders::Local(), sName)), ErrorKind::InvalidArgument);
        EXPECT_EQ(FailureOf(WriteAllTextAsync(Folders::Local(), sName, "y")), ErrorKind::InvalidArgument);
    }
    EXPECT_FALSE(Await(DoesFolderExistAsync({}, "etc")));
}

TEST(Files, ATreeIsListedTopFirst) {
    const QString sTop = TempPath("top");
    QDir().mkpath(sTop + "/a");
    QFile::link(sTop, sTop + "/a/circle");
    EXPECT_EQ(Await(CreateFileEx(sTop + "/a", "inner")), sTop + "/a/inner");
    Await(CreateFileEx(sTop, "z"));
    EXPECT_THAT(Await(GetAllFilesAsync(sTop)), ElementsAre(sTop + "/z", sTop + "/a/inner"));
}

TEST(Files, AFileThatCannotBeMadeIsShownInTheToast) {
    QString sShown;
    EXPECT_FALSE(Await(
        CreateFileEx(TempPath("absent"), "a.mp4", [&](const auto&, const auto& sText, auto) { sShown = sText; })));
    EXPECT_THAT(sShown, Holds("No such file or directory"));
}

TEST(Files, ResourcesAreFoundByTheEndOfTheirName) {
    ExpectedReports reports;
    EXPECT_THAT(GetTextFromResourceFile("Library/res/values/STRINGS.xml"), Holds("<resources>"));
    EXPECT_EQ(GetTextFromResourceFile("absent.txt"), "N/A");
    EXPECT_THAT(reports.All(), ElementsAre(Holds("Unable to find resource file:absent.txt")));
}

TEST(Files, PicturesAreSavedOpaqueAndGarbageIsLogged) {
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 0));
    ASSERT_TRUE(Await(SaveWriteableBitmap(Folders::Cache(), "a.png", picture)));
    EXPECT_EQ(Await(GetBitmapImageAsync(FileSystem::ReadFile(Folders::Cache() + "/a.png"))).pixel(2, 1),
              qRgb(10, 20, 30));
    EXPECT_TRUE(Await(GetBitmapImageAsync("0123456789")).isNull());
    EXPECT_THAT(PCLUtility::GetLog(), Holds("GetBitmapImageAsync() abData size: 10"));
}

std::pair<QString, bool> VideoFolder() {
    const auto folder = Await(App::GetStorageFolderBySubFolderName({}, App::VIDEO_FOLDER_NAME)).value();
    EXPECT_TRUE(QFileInfo(folder.sPath).isDir());
    return {folder.sPath, folder.bIsFallback};
}

TEST(MediaFolder, IsTheChosenOneElsePicturesElseTheLocalFolder) {
    RecordedDialogs dialogs;
    const QString sChosen = TempPath("chosen");
    const QString sPictures = QDir::homePath() + "/Pictures";
    QDir().mkpath(sChosen);
    SetSettingValue(Settings::sMediaStorageFolderTokenKey, AddToFutureAccessList(sChosen));
    EXPECT_EQ(VideoFolder(), std::pair(sChosen + "/Kestrove/Videos", false));

    QDir(sChosen).removeRecursively();
    EXPECT_EQ(VideoFolder(), std::pair(sPictures + "/Kestrove/Videos", false));
    EXPECT_THAT(dialogs.Next(), Holds("Unable to find the specified media storage folder."));

    QDir(sPictures).removeRecursively();
    FileSystem::CreateFile(sPictures);
    EXPECT_EQ(Await(App::GetMediaFileStorageLocationPath()), Folders::Local());
    EXPECT_THAT(PCLUtility::GetLog(), Holds("The following folder is used for media files: " + Folders::Local()));
}

TEST(MediaFolder, AFolderAboveIsMarkedAsAFallback) {
    const ExpectedReports reports({"sfKestrove.CreateFolderAsync Exception."});
    const QString sProduct = Folders::Pictures() + "/Kestrove";
    FileSystem::CreateFile(sProduct);
    EXPECT_EQ(VideoFolder(), std::pair(Folders::Pictures(), true));

    FileSystem::RemoveFile(sProduct);
    FileSystem::CreateFolder(sProduct);
    FileSystem::CreateFile(sProduct + "/Videos");
    EXPECT_EQ(VideoFolder(), std::pair(sProduct, true));
}

}  // namespace
