#include "support/SmallDisk.h"

#include <sys/mount.h>

#include <QStorageInfo>

#include "support/Paths.h"

SmallDisk::SmallDisk() : _sFolder(TempPath("small disk")) {
    if (!QDir().mkpath(_sFolder) || ::mount("tmpfs", qPrintable(_sFolder), "tmpfs", 0, "size=8m") != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot mount a small disk");
}

SmallDisk::~SmallDisk() {
    ::umount2(qPrintable(_sFolder), MNT_DETACH);
}

void SmallDisk::Fill(qint64 iLeft) const {
    const QByteArray ballast(QStorageInfo(_sFolder).bytesAvailable() - iLeft, 'x');
    QFile file(Path("ballast"));
    if (!file.open(QIODevice::Append) || file.write(ballast) != ballast.size())
        throw std::runtime_error("Cannot fill the small disk.");
}

void SmallDisk::Free() const {
    QFile::remove(Path("ballast"));
}
