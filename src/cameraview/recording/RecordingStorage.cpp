#include "cameraview/recording/RecordingStorage.h"

#include <QDirIterator>

#include "cameraview/recording/RecordingFiles.h"
#include "core/Log.h"
#include "platform/FileSystem.h"

namespace {

/// A running recording gets a fragment every few seconds.
constexpr qint64 kStillWrittenS = 60;

QDateTime CreationTimeOf(const QFileInfo& file) {
    const QDateTime dtBirth = file.birthTime();  // not every file system keeps it
    return dtBirth.isValid() && dtBirth.toSecsSinceEpoch() > 0 ? dtBirth : file.lastModified();
}

bool IsInUse(const QFileInfo& file) {
    // Another window is another process, whose recordings are known only by their being written.
    return RecordingFiles::IsInUse(file.filePath()) ||
           (file.fileName().contains(RecordingFiles::FMP4_BACKUP_AFFIX) &&
            std::abs(file.lastModified().secsTo(QDateTime::currentDateTime())) < kStillWrittenS);
}

std::optional<QFileInfo> OldestOf(const StorageFolder& folder, const QStringList& patterns) {
    if (folder.bIsFallback) return std::nullopt;
    FileSystem::RequireFolder(folder.sPath);

    std::optional<QFileInfo> oldest;
    QDirIterator files(folder.sPath, patterns, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        const QDateTime dtCreated = CreationTimeOf(file);  // not valid if another view has just deleted the file
        if (dtCreated.isValid() && (!oldest || dtCreated < CreationTimeOf(*oldest)) && !IsInUse(file)) oldest = file;
    }
    return oldest;
}

void Delete(const QFileInfo& file, const QString& sReason) {
    if (FileSystem::RemoveFile(file.filePath())) PCLUtility::AddLog("Deleted " + file.filePath() + ": " + sReason);
}

}  // namespace

void RecordingStorage::DeleteOldest(const StorageFolder& folder) {
    if (const auto oldest = OldestOf(folder, {"*.mp4"})) Delete(*oldest, "free space is low.");
}

void RecordingStorage::DeleteExpired(const StorageFolder& folder, int iDays, const QDateTime& dtNow) {
    if (iDays <= 0) return;
    const auto oldest = OldestOf(folder, {"*.mp4", "*.wav"});
    if (oldest && CreationTimeOf(*oldest).addDays(iDays) < dtNow) Delete(*oldest, "its retention time is over.");
}
