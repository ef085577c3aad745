#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>

#include "platform/DataProtection.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/SettingsStore.h"
#include "support/Failures.h"
#include "support/Paths.h"

namespace {

using Value = SettingsStore::Value;

pid_t InAnotherProcess(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    return child;
}

bool IsPrivate(const QString& sPath) {
    return QFileInfo::exists(sPath) && !(QFile::permissions(sPath) & (QFile::ReadGroup | QFile::ReadOther));
}

TEST(SettingsStore, ProcessesThatWriteDifferentKeysLoseNone) {
    const auto write = [](const QString& sPrefix) {
        SettingsStore store;
        for (int i = 0; i < 40; ++i) store.Set(sPrefix + QString::number(i), i);
    };
    SettingsStore store;
    EXPECT_FALSE(store.Get("a0"));
    for (const pid_t child : {InAnotherProcess([&] { write("a"); }), InAnotherProcess([&] { write("b"); })}) {
        waitpid(child, nullptr, 0);
    }
    for (int i = 0; i < 40; ++i) {
        for (const char* sPrefix : {"a", "b"}) EXPECT_EQ(store.Get(sPrefix + QString::number(i)), Value(i));
    }
    EXPECT_TRUE(IsPrivate(SettingsStore::Path()));
}

TEST(SettingsStore, AKillDuringAWriteLeavesAReadableFile) {
    SettingsStore store([](const QString&) { ADD_FAILURE() << "The file was damaged."; });
    const Value kept = QString(200'000, 'x');
    store.Set("kept", kept);
    for (int iRound = 0; iRound < 20; ++iRound) {
        const pid_t writer = InAnotherProcess([&] {
            store.Set("round", iRound);
            for (int i = 0;; ++i) store.Set("count", i);
        });
        ASSERT_TRUE(WaitFor([&] { return store.Get("round") == Value(iRound); }));
        usleep(static_cast<useconds_t>(iRound) * 400);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        ASSERT_TRUE(store.Get("kept") == kept);
    }
    store.Set("the lock is free", true);
}

TEST(FileSystem, AFullDriveKeepsTheOldContent) {
    const QString sDrive = TempPath("drive");
    FileSystem::CreateFolder(sDrive);
    ASSERT_EQ(mount("small", qPrintable(sDrive), "tmpfs", 0, "size=64k"), 0);
    const QString sFile = FileSystem::Child(sDrive, "list");
    FileSystem::ReplaceFile(sFile, "old");

    EXPECT_EQ(FailureOf([&] { FileSystem::ReplaceFile(sFile, QByteArray(100'000, 'x')); }), ErrorKind::DiskFull);
    EXPECT_EQ(FileSystem::ReadFile(sFile), "old");
    EXPECT_EQ(QDir(sDrive).entryList(QDir::Files | QDir::Hidden), QStringList{"list"});
    EXPECT_LT(FileSystem::FreeSpace(sDrive).value(), 64 * 1024U);
}

TEST(FileSystem, FindingOutWhetherAFileCanBeMadeShowsNoFile) {
    const QString sFolder = TempPath("probed");
    FileSystem::CreateFolder(sFolder);
    const QString sKept = FileSystem::Child(sFolder, "kept.mp4");
    FileSystem::ReplaceFile(sKept, "recording");
    const int iWatch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(iWatch, 0);
    ASSERT_GE(inotify_add_watch(iWatch, qPrintable(sFolder), IN_CREATE | IN_DELETE | IN_MODIFY), 0);

    FileSystem::RequireCreatable(FileSystem::Child(sFolder, "new.mp4"));
    FileSystem::RequireCreatable(sKept);
    char events[4096];
    EXPECT_LT(read(iWatch, events, sizeof events), 0) << "someone listing the folder would have seen a file";
    close(iWatch);
    EXPECT_EQ(QDir(sFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.mp4"});
    EXPECT_EQ(FileSystem::ReadFile(sKept), "recording");
    EXPECT_EQ(FailureOf([&] { FileSystem::RequireCreatable(TempPath("absent/new.mp4")); }), ErrorKind::NotFound);

    const QString sReadOnly = TempPath("read-only");
    FileSystem::CreateFolder(sReadOnly);
    ASSERT_EQ(mount("read-only", qPrintable(sReadOnly), "tmpfs", MS_RDONLY, nullptr), 0);
    EXPECT_EQ(FailureOf([&] { FileSystem::RequireCreatable(FileSystem::Child(sReadOnly, "new.mp4")); }),
              ErrorKind::Denied);
}

TEST(DataProtection, OpensOnlyWhatThisUsersKeyMade) {
    const QString sProtected = DataProtection::Protect("pässword");
    EXPECT_TRUE(DataProtection::IsProtected(sProtected));
    EXPECT_NE(sProtected, DataProtection::Protect("pässword"));
    EXPECT_EQ(DataProtection::Unprotect(sProtected), "pässword");
    EXPECT_EQ(DataProtection::Unprotect(DataProtection::Protect("")), "");

    QString sAltered = sProtected;
    sAltered[40] = sAltered[40] == 'A' ? 'B' : 'A';
    for (const QString& sText : {sAltered, sProtected.left(30), QString("pässword")}) {
        EXPECT_FALSE(DataProtection::Unprotect(sText));
    }

    const QString sKeyFile = Folders::Config() + "/data-protection.key";
    EXPECT_TRUE(IsPrivate(sKeyFile));
    FileSystem::ReplaceFile(sKeyFile, "damaged");
    EXPECT_EQ(DataProtection::Unprotect(DataProtection::Protect("new")), "new");
    EXPECT_FALSE(DataProtection::Unprotect(sProtected));
}

TEST(Memory, TheTightestLimitAboveTheProcessCounts) {
    const QString sRoot = TempPath("root");
    const auto put = [&](const QString& sPath, const QByteArray& content) {
        QDir().mkpath(QFileInfo(sRoot + sPath).path());
        FileSystem::ReplaceFile(sRoot + sPath, content);
    };
    put("/proc/self/status", "VmHWM:\t 9 kB\nVmRSS:\t 600 kB\n");
    put("/proc/meminfo", "MemTotal:  8000 kB\n");
    EXPECT_EQ(MemoryStatus::Current(sRoot).Available(), 7400 * 1024U);
    EXPECT_EQ(ToString(MemoryStatus::Current(sRoot).Level()), "Low");

    put("/proc/self/cgroup", "0::/user/app\n");
    put("/sys/fs/cgroup/user/memory.max", "1024000\n");
    put("/sys/fs/cgroup/user/app/memory.max", "max\n");
    EXPECT_EQ(MemoryStatus::Current(sRoot).AppMemoryUsageLimit, 1024000U);
    EXPECT_EQ(ToString(MemoryStatus::Current(sRoot).Level()), "Medium");
    EXPECT_GT(MemoryStatus::Current().AppMemoryUsage, 0U);
}

}  // namespace
