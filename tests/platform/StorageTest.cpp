/*
 * Puts settings, sealed passwords, locks and files through hard conditions: writers at once, a
 * kill during a write, a full or read-only drive, a damaged key, links where files are expected.
 * Several tests work on the shared folders of Folders::Config and Folders::Local, so they clear or
 * replace what stands there before each case. Other processes are made with fork, and the drives
 * are tmpfs mounts, which need the right to mount. The last test gives the memory figures a file
 * tree of its own to read.
 */
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>
#include <QDir>

#include "platform/DataProtection.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/SettingsStore.h"
#include "platform/session/Instance.h"
#include "platform/session/LaunchChannel.h"
#include "support/Failures.h"
#include "support/Paths.h"

namespace {

using Value = SettingsStore::Value;

// Returns while the child is still running, so several can work at once; the caller has to reap it
// with waitpid. The exit code is 0 whatever the work did, so results must be read from what the
// child stored.
pid_t InAnotherProcess(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        // Leaves without the exit handlers and static destructors that the child inherited from
        // the test program.
        _exit(0);
    }
    return child;
}

// A missing file is not private either, so the check cannot pass because nothing was written.
bool IsPrivate(const QString& sPath) {
    return QFileInfo::exists(sPath) && !(QFile::permissions(sPath) & (QFile::ReadGroup | QFile::ReadOther));
}

TEST(SettingsStore, ProcessesThatWriteDifferentKeysLoseNone) {
    const auto write = [](const QString& sPrefix) {
        SettingsStore store;
        for (int i = 0; i < 40; ++i) store.Set(sPrefix + QString::number(i), i);
    };
    SettingsStore store;
    // Reads before the children write, so the expectations below also show that this store notices
    // what other processes changed later.
    EXPECT_FALSE(store.Get("a0"));
    // Both children are forked while the list is built, before the first wait, so they write at
    // the same time. Their keys differ, a0 to a39 and b0 to b39, so a missing one was lost to the
    // other's write.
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
            // Has no end: only SIGKILL stops the writer, which gives it no chance to tidy up or
            // unlock.
            for (int i = 0;; ++i) store.Set("count", i);
        });
        // Once this round's number can be read the writer is at or just before its endless loop,
        // so the kill cannot come too early.
        ASSERT_TRUE(WaitFor([&] { return store.Get("round") == Value(iRound); }));
        // The delay grows from 0 to 19 * 400 = 7600 microseconds, so the kills fall at different
        // points of a write.
        usleep(static_cast<useconds_t>(iRound) * 400);
        kill(writer, SIGKILL);
        // After this the writer is gone, and with it the file locks it held.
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

    // 100,000 bytes cannot fit on a drive of 65,536, so the replacement fails partway.
    EXPECT_EQ(FailureOf([&] { FileSystem::ReplaceFile(sFile, QByteArray(100'000, 'x')); }), ErrorKind::DiskFull);
    EXPECT_EQ(FileSystem::ReadFile(sFile), "old");
    // Hidden files are listed too, so a temporary file left by the failed write would show.
    EXPECT_EQ(QDir(sDrive).entryList(QDir::Files | QDir::Hidden), QStringList{"list"});
    // A figure below the size of the small drive shows that the mount itself was measured and not
    // the drive around it.
    EXPECT_LT(FileSystem::FreeSpace(sDrive).value(), 64 * 1024U);
}

TEST(FileSystem, FindingOutWhetherAFileCanBeMadeShowsNoFile) {
    const QString sFolder = TempPath("probed");
    FileSystem::CreateFolder(sFolder);
    const QString sKept = FileSystem::Child(sFolder, "kept.mp4");
    FileSystem::ReplaceFile(sKept, "recording");
    // Without IN_NONBLOCK the read below would wait forever in the good case, where there is no
    // event.
    const int iWatch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(iWatch, 0);
    // The watch begins after kept.mp4 is written, so that file's own creation is not reported.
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
    // Mounted read-only because permission bits would not stop a test that runs as root.
    ASSERT_EQ(mount("read-only", qPrintable(sReadOnly), "tmpfs", MS_RDONLY, nullptr), 0);
    EXPECT_EQ(FailureOf([&] { FileSystem::RequireCreatable(FileSystem::Child(sReadOnly, "new.mp4")); }),
              ErrorKind::Denied);
}

TEST(DataProtection, OpensOnlyWhatThisUsersKeyMade) {
    const QString sProtected = DataProtection::Protect("pässword");
    EXPECT_TRUE(DataProtection::IsProtected(sProtected));
    // Sealing the same text twice gives different results, so equal passwords do not show as
    // equal.
    EXPECT_NE(sProtected, DataProtection::Protect("pässword"));
    EXPECT_EQ(DataProtection::Unprotect(sProtected), "pässword");
    EXPECT_EQ(DataProtection::Unprotect(DataProtection::Protect("")), "");

    QString sAltered = sProtected;
    // Takes whichever of the two letters is not there already, so the text surely changes.
    sAltered[40] = sAltered[40] == 'A' ? 'B' : 'A';
    // An altered text, one cut short and one never sealed all give no value, and none throws.
    for (const QString& sText : {sAltered, sProtected.left(30), QString("pässword")}) {
        EXPECT_FALSE(DataProtection::Unprotect(sText));
    }

    const QString sKeyFile = Folders::Config() + "/data-protection.key";
    EXPECT_TRUE(IsPrivate(sKeyFile));
    // With an unreadable key the next Protect makes a new one. New texts then open, but those
    // sealed with the old key stay closed.
    FileSystem::ReplaceFile(sKeyFile, "damaged");
    EXPECT_EQ(DataProtection::Unprotect(DataProtection::Protect("new")), "new");
    EXPECT_FALSE(DataProtection::Unprotect(sProtected));
}

TEST(FileSystem, NoFileOrLockOfTheProfileIsOpenedThroughALink) {
    // Two targets for two kinds of harm: the existing file would be overwritten through a link,
    // the missing one would be created through it.
    const QString sOutside = TempPath("another program's file");
    const QString sDangling = TempPath("not to be made");
    const QString sConfig = Folders::Config();
    const auto sealsAndOpens = [] {
        EXPECT_EQ(DataProtection::Unprotect(DataProtection::Protect("secret")), "secret");
    };
    const struct {
        const char* sName;
        std::function<void()> use;
    } files[] = {
        {"settings.json", [] { SettingsStore().Set("written", true); }},
        {"settings.json.lock", [] { SettingsStore().Set("written", true); }},
        {"data-protection.key", sealsAndOpens},
        // The lock is taken where there is no key yet.
        {"data-protection.key.lock",
         [&] {
             FileSystem::RemoveFile(sConfig + "/data-protection.key");
             sealsAndOpens();
         }},
    };
    // Each name is tried with both targets. Using it must leave a regular file in its place, with
    // the link itself moved to the name ending in .damaged.
    for (const auto& file : files) {
        for (const QString& sTarget : {sOutside, sDangling}) {
            const std::string sCase =
                std::string(file.sName) + (sTarget == sOutside ? " as a link" : " as a dangling link");
            const QString sPath = sConfig + '/' + file.sName;
            FileSystem::ReplaceFile(sOutside, "keep");
            FileSystem::RemoveFile(sPath);
            ASSERT_TRUE(QFile::link(sTarget, sPath)) << sCase;
            file.use();
            EXPECT_EQ(FileSystem::ReadFile(sOutside), "keep") << sCase;
            EXPECT_FALSE(FileSystem::Exists(sDangling)) << sCase << ": made through the link";
            // lstat looks at the link itself, where stat would follow it to its target.
            struct stat status{};
            ASSERT_EQ(::lstat(qPrintable(sPath), &status), 0) << sCase;
            EXPECT_TRUE(S_ISREG(status.st_mode)) << sCase;
            ASSERT_EQ(::lstat(qPrintable(sPath + ".damaged"), &status), 0) << sCase << ": set aside";
            EXPECT_TRUE(S_ISLNK(status.st_mode)) << sCase;
            // Frees the name for the next case, which would otherwise be set aside as .damaged2.
            FileSystem::RemoveFile(sPath + ".damaged");
        }
    }
}

TEST(FileSystem, TheMarksOfRunningInstancesAreNeverOpenedThroughALink) {
    const QString sFolder = Folders::Local() + "/instances";
    const QString sDangling = TempPath("not to be made");
    const QString sOutside = TempPath("another program's file");
    FileSystem::ReplaceFile(sOutside, "keep");
    const QStringList names = {"lock", "mark0"};
    ASSERT_TRUE(QDir().mkpath(sFolder));
    ASSERT_TRUE(QFile::link(sDangling, sFolder + "/lock"));
    ASSERT_TRUE(QFile::link(sOutside, sFolder + "/mark0"));
    {
        // Finds links in place of the lock and of mark0 and sets both aside. It then holds mark0
        // itself, and the second instance takes mark1.
        const Instance first(sFolder, "mark");
        EXPECT_EQ(first.OtherCount(), 0);
        const Instance second(sFolder, "mark");
        EXPECT_EQ(second.OtherCount(), 1);
    }
    // Both instances have ended by now, so their marks count for nothing although the files
    // remain.
    const Instance again(sFolder, "mark");
    EXPECT_EQ(again.OtherCount(), 0) << "what was set aside is no mark";
    EXPECT_FALSE(FileSystem::Exists(sDangling)) << "made through the link";
    EXPECT_EQ(FileSystem::ReadFile(sOutside), "keep");
    for (const QString& sName : names) {
        struct stat status{};
        ASSERT_EQ(::lstat(qPrintable(sFolder + '/' + sName + ".damaged"), &status), 0) << sName.toStdString();
        EXPECT_TRUE(S_ISLNK(status.st_mode));
    }
    // The five are lock, mark0, mark1, lock.damaged and mark0.damaged. QDir lists a link to a
    // missing file, as lock.damaged is, only with QDir::System.
    EXPECT_EQ(QDir(sFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 5)
        << "the lock, two marks and what was set aside, once";
}

TEST(FileSystem, TheLockOfTheLaunchesIsNeverOpenedThroughALink) {
    const QString sFolder = TempPath("launches");
    const QString sDangling = TempPath("not to be made");
    ASSERT_TRUE(QDir().mkpath(sFolder));
    ASSERT_TRUE(QFile::link(sDangling, sFolder + "/launch.lock"));
    // The claim must succeed in spite of the link, with a lock file newly made in its place.
    const auto channel = LaunchChannel::Claim(sFolder, 1s);
    ASSERT_TRUE(channel);
    EXPECT_TRUE(channel->IsListening()) << channel->ListenFailure().toStdString();
    EXPECT_FALSE(FileSystem::Exists(sDangling)) << "made through the link";
    struct stat status{};
    ASSERT_EQ(::lstat(qPrintable(sFolder + "/launch.lock.damaged"), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(FileSystem, OfTheFilesSetAsideOnlyTheLatestAreKept) {
    // As a file that another program keeps damaging would be set aside again and again.
    const QString sPath = TempPath("settings.json");
    constexpr int kTimes = 3 * FileSystem::kMostSetAside;
    // The first name has no number: .damaged, .damaged2, .damaged3 and so on.
    const auto nameOf = [&](int i) { return sPath + ".damaged" + (i > 1 ? QString::number(i) : QString()); };
    for (int i = 0; i < kTimes; ++i) {
        FileSystem::ReplaceFile(sPath, QByteArray::number(i));
        // Names are handed out in order up to the limit. From then on the last name is given each
        // time, as the older files move down by one and the oldest goes.
        EXPECT_EQ(FileSystem::SetAside(sPath), nameOf(std::min(i + 1, FileSystem::kMostSetAside)));
    }
    const QDir folder = QFileInfo(sPath).dir();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), FileSystem::kMostSetAside);
    for (int i = 1; i <= FileSystem::kMostSetAside; ++i) {
        // Were the limit 3, the contents would run from 0 to 8, and 6, 7 and 8 would be left under
        // the first, second and third name.
        EXPECT_EQ(FileSystem::ReadFile(nameOf(i)), QByteArray::number(kTimes - FileSystem::kMostSetAside + i - 1))
            << nameOf(i).toStdString();
    }
}

TEST(Memory, TheTightestLimitAboveTheProcessCounts) {
    const QString sRoot = TempPath("root");
    const auto put = [&](const QString& sPath, const QByteArray& content) {
        QDir().mkpath(QFileInfo(sRoot + sPath).path());
        FileSystem::ReplaceFile(sRoot + sPath, content);
    };
    // VmHWM comes first with another figure, so reading the wrong line would show in the result.
    put("/proc/self/status", "VmHWM:\t 9 kB\nVmRSS:\t 600 kB\n");
    put("/proc/meminfo", "MemTotal:  8000 kB\n");
    // Without a cgroup the machine's memory is the limit: 8000 - 600 = 7400 kB.
    EXPECT_EQ(MemoryStatus::Current(sRoot).Available(), 7400 * 1024U);
    EXPECT_EQ(ToString(MemoryStatus::Current(sRoot).Level()), "Low");

    put("/proc/self/cgroup", "0::/user/app\n");
    // The limit stands on the parent group while the process's own group says max, which is none,
    // so it is found only by going up the path. 1,024,000 bytes are 1000 kB, and 600 of them in
    // use make the level Medium.
    put("/sys/fs/cgroup/user/memory.max", "1024000\n");
    put("/sys/fs/cgroup/user/app/memory.max", "max\n");
    EXPECT_EQ(MemoryStatus::Current(sRoot).AppMemoryUsageLimit, 1024000U);
    EXPECT_EQ(ToString(MemoryStatus::Current(sRoot).Level()), "Medium");
    EXPECT_GT(MemoryStatus::Current().AppMemoryUsage, 0U);
}

}  // namespace
