/*
 * Takes a snapshot of the environment, the mount points and the entries of the isolated folders
 * when it is constructed, and returns to it after each test, so it must be constructed before the
 * first test runs. The snapshot holds paths, kinds, link targets and permissions, not the contents
 * of files.
 */
#include "support/FreshStart.h"

#include <sys/mount.h>

#include <ctime>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/Log.h"
#include "platform/Async.h"
#include "platform/logins/LogInRefusals.h"

namespace {

/// Where file systems are mounted, in the order of their mounting.
QStringList Mounts() {
    QFile table("/proc/self/mountinfo");
    if (!table.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression kEscape(R"(\\([0-7]{3}))");
    QStringList points;
    for (const QByteArray& line : table.readAll().split('\n')) {
        // The fifth field is the mount point; value gives an empty one for the blank last line.
        QString sPoint = QString::fromUtf8(line.split(' ').value(4));
        // Blanks and the like are written as octal escapes.
        for (auto match = kEscape.match(sPoint); match.hasMatch(); match = kEscape.match(sPoint)) {
            // The four characters \040 become one blank, since octal 40 is 32.
            sPoint.replace(match.capturedStart(), 4, QChar(match.captured(1).toInt(nullptr, 8)));
        }
        if (!sPoint.isEmpty()) points << sPoint;
    }
    return points;
}

QString LinkTargetOf(const QFileInfo& info) {
    return info.isSymLink() ? info.symLinkTarget() : QString();
}

// isDir follows links, so without the second check a sweep would descend into a link's target.
bool IsFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}

constexpr auto kAll = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// A static inside the function exists from its first use, so work can be registered even during
// static initialisation.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

}  // namespace

FreshStart::FreshStart() : _environment(QProcessEnvironment::systemEnvironment()), _mounts(Mounts()) {
    // Only the throw-away folders that scripts/isolate makes are swept, never a home of someone's.
    const QString sRoot = QFileInfo(qEnvironmentVariable("HOME")).path();
    const QStringList folders{sRoot + "/home", sRoot + "/tmp", sRoot + "/run"};
    // All three variables must match this layout; otherwise neither mounts nor folders are
    // touched, and just the environment, log, time scale and registered resets remain.
    _bIsolated = QStringList{qEnvironmentVariable("HOME"), qEnvironmentVariable("TMPDIR"),
                             qEnvironmentVariable("XDG_RUNTIME_DIR")} == folders;
    if (!_bIsolated) return;
    for (const QString& sFolder : folders) {
        if (!QFileInfo(sFolder).isDir()) continue;
        _folders << sFolder;
        // Parents before their children.
        std::function<void(const QString&)> record = [&](const QString& sPath) {
            for (const QFileInfo& info : QDir(sPath).entryInfoList(kAll, QDir::Name)) {
                _entries.push_back({info.filePath(), IsFolder(info), LinkTargetOf(info), info.permissions()});
                if (IsFolder(info)) record(info.filePath());
            }
        };
        record(sFolder);
    }
}

void FreshStart::AtTestEnd(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void FreshStart::OnTestEnd(const testing::TestInfo&) {
    LogInRefusals::Flush();  // the verdicts of this test go to its own folders
    for (const auto& reset : Resets()) reset();
    // Mounts go before the sweep, which would otherwise delete inside the mounted file system.
    if (_bIsolated) RestoreMounts();  // mounts of its own namespace
    RestoreEnvironment();
    for (const QString& sFolder : _folders) Sweep(sFolder);
    // Parents come first in the list, so mkdir, which makes a single level, finds the parent
    // there.
    for (const Entry& entry : _entries) {
        // exists follows links, so a link whose target is gone needs the second check to count as
        // present.
        if (!QFileInfo(entry.sPath).exists() && !QFileInfo(entry.sPath).isSymLink()) {
            entry.bFolder ? QDir().mkdir(entry.sPath) : QFile::link(entry.sLinkTarget, entry.sPath);
        }
        if (entry.bFolder) QFile::setPermissions(entry.sPath, entry.permissions);
    }

    PCLUtility::StartLogging();
    const double dTimeScale = qEnvironmentVariable("KESTROVE_TIME_SCALE").toDouble();
    // An unset or unreadable variable gives 0 and so the scale 1. The environment is already
    // restored, so a test's own value has no effect here.
    SetTimeScale(dTimeScale > 0 ? dTimeScale : 1);
}

void FreshStart::RestoreEnvironment() const {
    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    for (const QString& sName : now.keys()) {
        if (!_environment.contains(sName)) qunsetenv(qPrintable(sName));
    }
    for (const QString& sName : _environment.keys()) {
        // A variable that was empty at first and is now unset compares equal by value, hence the
        // second condition.
        if (now.value(sName) != _environment.value(sName) || !now.contains(sName)) {
            qputenv(qPrintable(sName), _environment.value(sName).toLocal8Bit());
        }
    }
    // The C library keeps its time zone until it reads TZ again.
    tzset();
}

void FreshStart::RestoreMounts() const {
    const QStringList now = Mounts();
    // Latest first, so that a mount lying inside another goes before it.
    for (auto point = now.rbegin(); point != now.rend(); ++point) {
        if (!_mounts.contains(*point)) ::umount2(qPrintable(*point), MNT_DETACH);
    }
}

void FreshStart::Sweep(const QString& sFolder) const {
    QFile::setPermissions(sFolder,
                          QFile::permissions(sFolder) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QFileInfo& info : QDir(sFolder).entryInfoList(kAll)) {
        const QString sPath = info.filePath();
        const auto entry = std::ranges::find(_entries, sPath, &Entry::sPath);
        // A folder that a test replaced with a file of the same name is not kept: the file is
        // removed here and OnTestEnd makes the folder again.
        const bool bKept =
            entry != _entries.end() && entry->bFolder == IsFolder(info) && entry->sLinkTarget == LinkTargetOf(info);
        if (IsFolder(info)) {
            // The contents go first, because rmdir takes only empty folders; a kept folder may
            // also hold new entries.
            Sweep(sPath);
            if (!bKept) QDir().rmdir(sPath);
        } else if (!bKept) {
            QFile::remove(sPath);
        }
    }
}
