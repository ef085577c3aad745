/*
 * Resolves each folder through QStandardPaths on every call, caching nothing; the private ones
 * share one helper that ignores failures, while the pictures folder goes through a call that
 * throws.
 */
#include "platform/Folders.h"

#include "platform/FileSystem.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

QString PrivateFolder(QStandardPaths::StandardLocation location) {
    const QString sParent = QStandardPaths::writableLocation(location);
    const QString sFolder = sParent + "/kestrove";
    // The parents get default permissions; only the last level is made with 0700, and one that
    // already exists keeps its mode.
    if (!QFileInfo::exists(sFolder) && QDir().mkpath(sParent)) {
        ::mkdir(QFile::encodeName(sFolder).constData(), S_IRWXU);
    }
    return sFolder;
}

}  // namespace

QString Folders::Local() {
    return PrivateFolder(QStandardPaths::GenericDataLocation);
}

QString Folders::Cache() {
    return PrivateFolder(QStandardPaths::GenericCacheLocation);
}

QString Folders::Config() {
    return PrivateFolder(QStandardPaths::GenericConfigLocation);
}

QString Folders::Runtime() {
    return PrivateFolder(QStandardPaths::RuntimeLocation);
}

QString Folders::Pictures() {
    const QString sFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // No subfolder is added here: the path is the user's own folder.
    FileSystem::CreateFolder(sFolder);
    return sFolder;
}
