#pragma once

#include <optional>

#include <QString>

#include "platform/Async.h"

/// Where media files of one kind are saved.
struct StorageFolder {
    QString sPath;
    /// True when this is not the sub-folder asked for but a folder above it, which holds the user's own files too.
    /// Save there, but never delete there.
    bool bIsFallback = false;
};

/// What the pages share of the running app. For the UI thread. Its setting keys are in core/SettingKeys.h.
namespace App {

/// The product folder inside the media folder, and its sub-folders for snapshots and for recordings.
inline const QString sStorageSubFolderName = QStringLiteral("Kestrove");
inline const QString sPicturesFolderName = QStringLiteral("Pictures");
inline const QString VIDEO_FOLDER_NAME = QStringLiteral("Videos");
/// The settings identifier that the pickers of media files and folders share.
inline const QString sMediaFileLocationIdentifier = QStringLiteral("MediaFileLocation");

/// Read from the settings at start. The main page clears it when it opens the multi-view page.
inline bool bStartWithMultiView = false;
/// Whether this process has registered the tile-update task.
inline bool bBackgroundTaskAllowed = false;
/// Held around every use of the multi-view configuration files.
inline AsyncLock alMVCFile;

/// Loads the library's and the app's texts in the stored language.
void InitializeXRUtils();

/// The folder that the user chose, else the pictures folder, else the local folder. The user is told when the chosen
/// one cannot be had. Nothing is cached. Empty only after an unforeseen failure.
Task<QString> GetMediaStorageFolderAsync();

/// Opens or creates "Kestrove/`sSubFolderName`" in the given folder, or with an empty one in the media folder. When
/// that fails, the nearest folder above; without a name, the media folder. Nothing when there is no media folder.
Task<std::optional<StorageFolder>> GetStorageFolderBySubFolderName(QString sfMediaStorageFolder,
                                                                   QString sSubFolderName);

/// The media folder's path for display; empty when there is none.
Task<QString> GetMediaFileStorageLocationPath();

}  // namespace App
