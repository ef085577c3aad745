#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QStringList>

#include "core/Retry.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

/// Files and folders, which are their paths. The work is done on a worker thread. A name that holds "/" or ".." is
/// refused. Failures are thrown unless a comment says otherwise.
namespace Utility {

/// False after any failure.
Task<bool> DoesFileExistAsync(QString sf, QString sFileName);
Task<bool> DoesFolderExistAsync(QString sf, QString sFolderName);

/// The whole text, as UTF-8 unless a byte-order mark says otherwise.
Task<QString> ReadAllTextAsync(QString sfFile);
/// A file of the app's own folder: nothing when there is no such file. What stands in its place and is no regular
/// file of this user (a link, a FIFO, a folder, another user's file) is set aside, never read, and reads as nothing.
Task<std::optional<QString>> ReadAllTextAsync(QString sfFolder, QString sFileName);

/// Creates or replaces the file in one step, as UTF-8 that only this user can read. In a folder of the app's own, never
/// through what stands at its path: a link is replaced as itself.
Task<> WriteAllTextAsync(QString sfFolder, QString sFileName, QString sText);
Task<> WriteAlltextAsync(QString sfFile, QString sContents);

enum class Keep { Yes, No };

/// The path of a new, empty file, which replaces one of that name. Nothing when three tries failed; the last failure
/// has then been recorded, and shown in the toast if one is given. `Keep::No` only finds out whether the folder takes
/// a new file, and neither makes nor touches one of that name.
Task<std::optional<QString>> CreateFileEx(QString sfFolder, QString sFileName,
                                          FailureToast ucMediaFileToastNotification = {}, Keep keep = Keep::Yes);

/// A folder's files by name, then those of each of its sub-folders. A failure is reported and ends the list.
Task<QStringList> GetAllFilesAsync(QString isFolder);

/// The token by which a file or folder is found again in a later run: its absolute path. Null for an empty path.
QString AddToFutureAccessList(const QString& si);

/// Opens the first resource under `sComponent` whose path ends with `sFileName`, whatever the case.
std::unique_ptr<QIODevice> GetStreamFromResourceFile(const QString& sFileName, const QString& sComponent = ":/");
/// That resource's text. A failure is reported and gives "N/A".
QString GetTextFromResourceFile(const QString& sFileName, const QString& sComponent = ":/");

/// Saves the picture as an opaque PNG file. False when an argument is empty.
Task<bool> SaveWriteableBitmap(QString sf, QString sFileName, QImage wb);
/// Decodes a picture. A failure is logged and gives a null picture.
Task<QImage> GetBitmapImageAsync(QByteArray abData);

}  // namespace Utility
