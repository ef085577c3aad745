#include "platform/session/Instance.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

/// The lock lasts until the file is closed. False when another process holds it. The file is a lock file of the
/// profile, never opened through a link.
bool Lock(QFile& file, int iOperation) {
    file.close();
    const int descriptor = FileSystem::OpenLockFile(file.fileName());
    if (!file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw Error(ErrorKind::Denied, file.fileName() + ": " + file.errorString());
    }
    if (flock(file.handle(), iOperation) == 0) return true;
    if (errno != EWOULDBLOCK) throw Error::FromErrno(errno, file.fileName());
    file.close();
    return false;
}

}  // namespace

Instance::Instance(const QString& sFolder, const QString& sKeyPrefix) {
    const QDir folder(sFolder);
    folder.mkpath(".");
    QFile registering(folder.filePath("lock"));  // counting takes each free mark for a moment
    Lock(registering, LOCK_EX);

    for (const auto& sKey : folder.entryList({sKeyPrefix + '*'}, QDir::Files)) {
        // Only a key is a mark: what was set aside beside them is none.
        bool bKey = false;
        sKey.sliced(sKeyPrefix.size()).toUInt(&bKey);
        if (!bKey) continue;
        QFile other(folder.filePath(sKey));
        if (!Lock(other, LOCK_EX | LOCK_NB)) ++_iOtherCount;
    }
    for (int i = 0; !_mark.isOpen(); ++i) {
        _mark.setFileName(folder.filePath(sKeyPrefix + QString::number(i)));
        Lock(_mark, LOCK_EX | LOCK_NB);
    }
}
