/*
 * Wraps POSIX file calls so that failures become exceptions and interrupted calls are mostly
 * repeated. Both ways of replacing a file write a hidden temporary beside the target, sync it and
 * rename it, so a reader sees the old content or the new, never half of it. One follows a symbolic
 * link to its target, the other replaces the link itself. Files that belong to the app are opened
 * through a stricter function, which reports through errno what is not a regular file of this
 * user; its callers then refuse the item or set it aside.
 */
#include "platform/FileSystem.h"

#include "platform/Error.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

using namespace std::chrono_literals;

namespace {

/// Runs a system call until no signal interrupts it, and throws when it fails.
template <class Call>
auto Checked(const char* sAction, const QString& sPath, Call call,
             std::source_location where = std::source_location::current()) {
    for (;;) {
        // The call must return a negative number and leave errno set when it fails. Zero is a
        // success, which is how reading learns of the end of a file.
        if (const auto result = call(); result >= 0) {
            return result;
        }
        // errno is copied at once, because building the message may change it.
        if (const int iErrno = errno; iErrno != EINTR) {
            throw Error::FromErrno(iErrno, QString("Cannot %1 %2").arg(QLatin1String(sAction), sPath), where);
        }
    }
}

// The result is a temporary that lives until the end of the full expression, so its constData()
// may be used only within the same call.
QByteArray Native(const QString& sPath) {
    return QFile::encodeName(sPath);
}

// The process's umask still takes bits away from 0666.
unsigned ModeOf(FileSystem::Access access) {
    return access == FileSystem::Access::Private ? 0600 : 0666;
}

/// A name in the folder that nobody else uses, and that listings leave out.
QString HiddenTrialName(const QString& sFolder) {
    // 64 random bits make a clash unlikely; the callers that create the file add O_EXCL, which
    // turns one into an error.
    return sFolder + "/." + QString::number(QRandomGenerator::system()->generate64(), 16) + ".tmp";
}

void WriteAll(const FileDescriptor& file, const QString& sPath, QByteArrayView content) {
    // write() may take less than it is given: if 4 of 10 bytes are taken, the next round offers
    // the remaining 6.
    while (!content.isEmpty()) {
        content = content.sliced(Checked("write", sPath, [&] {
            return ::write(file.Get(), content.data(), static_cast<std::size_t>(content.size()));
        }));
    }
}

QByteArray ReadAll(const FileDescriptor& file, const QString& sPath, qsizetype maxSize) {
    QByteArray content;
    char block[16 * 1024];
    while (const auto count = Checked("read", sPath, [&] { return ::read(file.Get(), block, sizeof block); })) {
        // Subtracting avoids the overflow that a sum could have. With a limit of 100 and 90 bytes
        // read, a block of 10 still fits and one of 11 throws.
        if (count > maxSize - content.size()) {
            throw Error(ErrorKind::InvalidData, "The file is too large: " + sPath);
        }
        content.append(block, count);
    }
    return content;
}

}  // namespace

QString FileSystem::Child(const QString& sFolder, const QString& sName) {
    // An empty folder would otherwise turn the name into a path at the root.
    if (sFolder.isEmpty()) {
        throw Error(ErrorKind::InvalidArgument, "No folder is given for " + sName);
    }
    // Two dots are refused anywhere, so "a..b" is not accepted either.
    if (sName.isEmpty() || sName == "." || sName.contains('/') || sName.contains("..") || sName.contains(u'\0')) {
        throw Error(ErrorKind::InvalidArgument, "Not a valid file name: " + sName);
    }
    return sFolder.endsWith('/') ? sFolder + sName : sFolder + '/' + sName;
}

QByteArray FileSystem::ReadFile(const QString& sPath, qsizetype maxSize) {
    return ReadAll(FileDescriptor(sPath, O_RDONLY), sPath, maxSize);
}

void FileSystem::ReplaceFile(const QString& sPath, QByteArrayView content, Access access) {
    // Behind a symbolic link, it is the link's target that the user wants replaced.
    const QFileInfo info(sPath);
    // A link whose target is missing is not followed; the rename then replaces the link itself.
    const QString sTarget = info.isSymLink() && info.exists() ? info.canonicalFilePath() : sPath;
    // The temporary must share the target's folder, as a rename cannot cross file systems.
    const QString sTemporary = HiddenTrialName(QFileInfo(sTarget).path());

    const FileDescriptor file(sTemporary, O_WRONLY | O_CREAT | O_EXCL, ModeOf(access));
    // Set up only once the file has been created, so a name that was already taken is not deleted.
    auto cleanUp = qScopeGuard([&] { ::unlink(Native(sTemporary).constData()); });
    WriteAll(file, sPath, content);
    // Without this, a power cut after the rename could leave the name pointing at missing content.
    Checked("write", sPath, [&] { return ::fdatasync(file.Get()); });
    Rename(sTemporary, sTarget);
    cleanUp.dismiss();
}

// Returns -1 with errno set instead of throwing; otherwise the caller owns the descriptor. ENOTSUP
// means that something is there but is not a regular file of this user.
int FileSystem::OpenOwnFile(const QString& sPath, int iFlags) {
    int descriptor;
    do {
        // O_NONBLOCK keeps the opening of a FIFO from waiting for its other end. The mode matters
        // only when the flags include O_CREAT.
        descriptor = ::open(Native(sPath).constData(), iFlags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (errno == ELOOP || errno == EISDIR) errno = ENOTSUP;  // a link, a folder
        return -1;
    }
    struct stat status{};
    // Checks the opened file and not the path, which could name something else by now.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(descriptor);
        // Set after close(), which may change errno itself.
        errno = ENOTSUP;
        return -1;
    }
    return descriptor;
}

QByteArray FileSystem::ReadOwnFile(const QString& sPath, qsizetype maxSize) {
    const int descriptor = OpenOwnFile(sPath, O_RDONLY);
    if (descriptor < 0) {
        if (const int iErrno = errno; iErrno != ENOTSUP) throw Error::FromErrno(iErrno, "Cannot open " + sPath);
        throw Error(ErrorKind::InvalidData, "Not a file of this user: " + sPath);
    }
    return ReadAll(FileDescriptor(descriptor), sPath, maxSize);
}

void FileSystem::ReplaceOwnFile(const QString& sPath, QByteArrayView content) {
    const QString sTemporary = HiddenTrialName(QFileInfo(sPath).path());
    const FileDescriptor file(sTemporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    auto cleanUp = qScopeGuard([&] { ::unlink(Native(sTemporary).constData()); });
    WriteAll(file, sPath, content);
    Checked("write", sPath, [&] { return ::fdatasync(file.Get()); });
    // A link is replaced as itself by the rename; a folder, a FIFO or what is not this user's is set aside.
    struct stat status{};
    // Looked at only after the new content is written, so a full drive leaves the old item in
    // place.
    if (::lstat(Native(sPath).constData(), &status) == 0 && !S_ISLNK(status.st_mode) &&
        (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid())) {
        SetAside(sPath);
    }
    Rename(sTemporary, sPath);
    cleanUp.dismiss();
}

// A link counts even when its target is missing.
bool FileSystem::Exists(const QString& sPath) {
    struct stat status{};
    return ::lstat(Native(sPath).constData(), &status) == 0;
}

void FileSystem::CreateFile(const QString& sPath, Access access) {
    // An existing file is emptied and keeps its mode.
    const FileDescriptor file(sPath, O_WRONLY | O_CREAT | O_TRUNC, ModeOf(access));
}

void FileSystem::RequireCreatable(const QString& sPath, Access access) {
    const QString sFolder = QFileInfo(sPath).path();
    int iTrial = -1;
    do {
        // An unnamed file vanishes when it is closed, so the trial leaves nothing behind.
        iTrial = ::open(Native(sFolder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, ModeOf(access));
    } while (iTrial < 0 && errno == EINTR);
    if (iTrial >= 0) {
        ::close(iTrial);
        return;
    }
    // A file system without unnamed files is tried with a hidden name of the trial's own, never with the file's.
    if (const int iErrno = errno; iErrno != EOPNOTSUPP && iErrno != EISDIR) {
        throw Error::FromErrno(iErrno, "Cannot create " + sPath);
    }
    const QString sTrial = HiddenTrialName(sFolder);
    {
        // The inner block closes the trial before it is deleted.
        const FileDescriptor trial(sTrial, O_WRONLY | O_CREAT | O_EXCL, ModeOf(access));
    }
    RemoveFile(sTrial);
}

void FileSystem::CreateFolder(const QString& sPath) {
    // EEXIST counts as success, but may come from a file of that name, so the folder is checked
    // afterwards.
    Checked("create", sPath, [&] { return ::mkdir(Native(sPath).constData(), 0777) == 0 || errno == EEXIST ? 0 : -1; });
    RequireFolder(sPath);
}

void FileSystem::RequireFolder(const QString& sPath) {
    // The added "/." resolves only for a folder; a plain file fails with ENOTDIR.
    Checked("open", sPath, [&] { return ::access(Native(sPath + "/.").constData(), X_OK); });
}

bool FileSystem::RemoveFile(const QString& sPath) {
    // 1 means deleted and 0 means it was not there; both pass the check, and other failures throw.
    return Checked("delete", sPath,
                   [&] { return ::unlink(Native(sPath).constData()) == 0 ? 1 : (errno == ENOENT ? 0 : -1); }) == 1;
}

void FileSystem::Rename(const QString& sFrom, const QString& sTo) {
    Checked("replace", sTo, [&] { return ::rename(Native(sFrom).constData(), Native(sTo).constData()); });
}

QString FileSystem::SetAside(const QString& sPath) {
    // The first free of ".damaged", ".damaged2" and so on, oldest first. Where all are taken, the oldest goes and the
    // others move down a number, as far as they can: what cannot be moved (a folder in the way) stays where it is.
    const auto nameOf = [&](int i) { return sPath + ".damaged" + (i > 1 ? QString::number(i) : QString()); };
    int iFree = 1;
    while (iFree <= kMostSetAside && Exists(nameOf(iFree))) ++iFree;
    // If the limit were 3 and all were taken, the first would be deleted, 2 and 3 would become 1
    // and 2, and the new one would get 3. If a move failed, the search goes on past the limit.
    if (iFree > kMostSetAside) {
        ::unlink(Native(nameOf(1)).constData());
        for (int i = 2; i <= kMostSetAside; ++i) {
            ::rename(Native(nameOf(i)).constData(), Native(nameOf(i - 1)).constData());
        }
        iFree = kMostSetAside;
        while (Exists(nameOf(iFree))) ++iFree;
    }
    Rename(sPath, nameOf(iFree));
    return nameOf(iFree);
}

std::optional<std::uint64_t> FileSystem::FreeSpace(const QString& sPath) {
    struct statvfs drive{};
    // Some network file systems answer with zeros throughout.
    if (::statvfs(Native(sPath).constData(), &drive) != 0 || drive.f_blocks == 0) {
        return std::nullopt;
    }
    // Widened before multiplying, so a large drive cannot overflow. 1000 free blocks of 4096 bytes
    // give 4,096,000.
    return std::uint64_t{drive.f_bavail} * drive.f_frsize;
}

// O_CLOEXEC keeps programs started later from inheriting the file. When opening throws, the
// destructor does not run, so there is nothing to close.
FileDescriptor::FileDescriptor(const QString& sPath, int iFlags, unsigned mode)
    : _descriptor(Checked("open", sPath, [&] { return ::open(Native(sPath).constData(), iFlags | O_CLOEXEC, mode); })) {
}

FileDescriptor::~FileDescriptor() {
    ::close(_descriptor);
}

int FileSystem::OpenLockFile(const QString& sPath) {
    for (int iTry = 0;; ++iTry) {
        const int descriptor = FileSystem::OpenOwnFile(sPath, O_RDWR | O_CREAT);
        if (descriptor >= 0) return descriptor;
        int iErrno = errno;
        // A folder at this path is reported, not moved away.
        if (struct stat status{}; ::lstat(Native(sPath).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
            iErrno = EISDIR;
        }
        // Two items in the way may be set aside; a third failure throws.
        if (iErrno != ENOTSUP || iTry == 2) throw Error::FromErrno(iErrno, "Cannot lock " + sPath);
        FileSystem::SetAside(sPath);
    }
}

FileLock::FileLock(const QString& sPath) : _file(FileSystem::OpenLockFile(sPath)) {
    // flock cannot wait with a time limit, and a stopped process must not freeze this one.
    const QDeadlineTimer deadline(10s);
    // Tries about once a millisecond. A lock still held after ten seconds throws with the kind
    // Busy. The lock belongs to the open file and goes when that is closed.
    while (::flock(_file.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (const int iErrno = errno; (iErrno != EWOULDBLOCK && iErrno != EINTR) || deadline.hasExpired()) {
            throw Error::FromErrno(iErrno, "Cannot lock " + sPath);
        }
        std::this_thread::sleep_for(1ms);
    }
}
