/*
 * Chooses five sibling paths for one recording and reserves them twice: in a process-wide multiset
 * for the life of the object, and on disk by creating the fragmented file. A candidate registers
 * itself when constructed and is dropped again if one of its names is taken. One mutex guards the
 * multiset, so threads may ask while recordings come and go.
 */
#include "cameraview/recording/RecordingFiles.h"

#include <fcntl.h>

#include <algorithm>
#include <set>

#include <QFileInfo>

#include "platform/FileSystem.h"

namespace {

std::mutex g_inUseMutex;
std::multiset<QString> g_inUse;

}  // namespace

QString MediaFileStem(QString sCameraName, const QDateTime& dtLocal) {
    for (const QChar forbidden : {u'/', u'\\', u':', u'\0'}) sCameraName.replace(forbidden, u'_');
    return sCameraName.replace("..", "__") + ' ' + dtLocal.toString("yyyy-MM-dd HHmmss");
}

RecordingFiles::RecordingFiles(const StorageFolder& storage, const QString& sBase, const QString& sNumber)
    : folder(storage),
      sfFMP4(sBase + FMP4_BACKUP_AFFIX + sNumber + ".mp4"),
      sfMP4Regular(sBase + sNumber + ".mp4"),
      sfAudioWav(sBase + sNumber + ".wav"),
      sfMP4Final(sBase + sNumber + "_with_audio.mp4"),
      sfVideoOnly(sBase + sNumber + "_video_only.mp4") {
    const std::lock_guard lock(g_inUseMutex);
    for (const QString& sPath : All()) g_inUse.insert(sPath);
}

RecordingFiles::~RecordingFiles() {
    const std::lock_guard lock(g_inUseMutex);
    // Erasing by iterator takes out one entry; erasing by value would also remove an equal path
    // that another candidate still holds.
    for (const QString& sPath : All()) g_inUse.erase(g_inUse.find(sPath));
}

std::shared_ptr<const RecordingFiles> RecordingFiles::Create(const StorageFolder& folder, const QString& sStem) {
    const QString sBase = FileSystem::Child(folder.sPath, sStem);
    for (int i = 1;; ++i) {
        const std::shared_ptr<const RecordingFiles> files(
            new RecordingFiles(folder, sBase, i == 1 ? QString() : QString(" (%1)").arg(i)));
        // A finished recording no longer has its fragmented file, so that name alone does not tell.
        if (std::ranges::any_of(files->All(), [](const QString& sPath) { return QFileInfo::exists(sPath); })) continue;
        try {
            // O_EXCL joins check and creation: if another process takes the name after the test
            // above, the next number is tried.
            const FileDescriptor created(files->sfFMP4, O_WRONLY | O_CREAT | O_EXCL, 0666);
            return files;
        } catch (const Error& ex) {
            if (ex.Kind() != ErrorKind::AlreadyExists) throw;
        }
    }
}

bool RecordingFiles::IsInUse(const QString& sPath) {
    const std::lock_guard lock(g_inUseMutex);
    return g_inUse.contains(sPath);
}
