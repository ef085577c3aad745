#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

/// Blocking file operations that throw an `Error` of the fitting kind. core/Files.h runs them on a worker.
namespace FileSystem {

/// Who may read a file that is written.
enum class Access {
    Private,  ///< only this user
    Shared,   ///< whoever the user's umask allows: pictures, recordings
};

/// The path of an entry of `sFolder`. Throws for an empty folder or name, or a name that holds "/" or "..".
QString Child(const QString& sFolder, const QString& sName);

/// The whole content. Throws when it is larger than `maxSize`.
QByteArray ReadFile(const QString& sPath, qsizetype maxSize = qsizetype{1} << 30);

/// Creates or replaces the file in one step: readers, and a start after a crash, find the old or the new content.
void ReplaceFile(const QString& sPath, QByteArrayView content, Access access = Access::Private);

/// Opens a regular file of this user, never through a link and never waiting for the writer of a FIFO, as the files
/// of the profile are opened. -1 with `errno` ENOTSUP where something else stands at the path (a link, a FIFO, a
/// folder, another user's file).
int OpenOwnFile(const QString& sPath, int iFlags);

/// Opens the lock file at the path, made where it is missing, as `OpenOwnFile` does: a link (dangling or not), a FIFO
/// or another user's file in its place is set aside first; a folder is left as it stands, and throws.
int OpenLockFile(const QString& sPath);

/// The whole content of a file of the profile, opened as `OpenOwnFile` opens it. Throws `ErrorKind::NotFound` without
/// one, `ErrorKind::InvalidData` where something else stands at the path, or when it is larger than `maxSize`.
QByteArray ReadOwnFile(const QString& sPath, qsizetype maxSize = qsizetype{1} << 30);

/// Creates or replaces a file of the profile in one step, never writing through what stands at its path: a link is
/// replaced as itself, and a folder or what is not this user's is set aside first.
void ReplaceOwnFile(const QString& sPath, QByteArrayView content);

/// Whether anything stands at the path, a dangling link too.
bool Exists(const QString& sPath);

/// Creates an empty file, or empties the one that is there.
void CreateFile(const QString& sPath, Access access = Access::Shared);

/// Throws unless the folder of `sPath` takes a new file now. Neither makes nor touches a file of that name: the trial
/// file has no name where the file system allows, and a hidden one of its own elsewhere. The name itself is not tried.
void RequireCreatable(const QString& sPath, Access access = Access::Shared);

/// Opens or creates the folder; its parent must exist.
void CreateFolder(const QString& sPath);

/// Throws unless the path is a folder that can be entered.
void RequireFolder(const QString& sPath);

/// Deletes the file; false when there was none.
bool RemoveFile(const QString& sPath);

/// Moves a file within its file system, replacing the target.
void Rename(const QString& sFrom, const QString& sTo);

/// As many damaged files of one name as are kept: a file that something else keeps damaging does not fill the folder.
inline constexpr int kMostSetAside = 4;

/// Renames a damaged file (or the link, FIFO or folder in its place), so that it is not overwritten, and gives its new
/// path: the first free of `sPath` + ".damaged", ".damaged2" and so on. Of the files so set aside, the latest
/// `kMostSetAside` are kept, the oldest first.
QString SetAside(const QString& sPath);

/// The bytes this user can still write to the drive of `sPath`, or nothing when that cannot be told.
std::optional<std::uint64_t> FreeSpace(const QString& sPath);

}  // namespace FileSystem

/// An open file descriptor, closed with this object.
class FileDescriptor {
public:
    /// Opens as open(2) does, or throws.
    FileDescriptor(const QString& sPath, int iFlags, unsigned mode = 0600);
    /// Takes over a descriptor that is open.
    explicit FileDescriptor(int descriptor) : _descriptor(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return _descriptor; }

private:
    int _descriptor;
};

/// Excludes other threads and processes that lock the same path, until it is destroyed or its process dies. The lock
/// file is a file of the profile: a link (dangling or not), a FIFO or another user's file at its path is set aside,
/// never opened, and a new one made.
class FileLock {
public:
    /// Waits for the lock; throws `ErrorKind::Busy` when that takes more than ten seconds.
    explicit FileLock(const QString& sPath);

private:
    FileDescriptor _file;
};
