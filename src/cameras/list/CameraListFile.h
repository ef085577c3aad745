#pragma once

#include <vector>

#include <QUuid>

#include "cameras/DeviceDictionary.h"
#include "cameras/list/StoredSecrets.h"
#include "core/Json.h"

/// A camera record at one moment. Unlike the shared record it can be compared later and handed to a worker.
struct StoredCamera {
    QUuid gID;
    Json record;  ///< With its secrets in the clear.
    StoredSecrets::Unopened unopened;
};
using StoredCameras = std::vector<StoredCamera>;

/// The camera list's file and its backup in the local folder, which all running instances share. Everything but
/// `Capture` blocks and throws.
namespace CameraListFile {

inline constexpr char sDeviceDictionaryFilePath[] = "DictDevice.data";
inline constexpr char sDeviceDictionaryBackupFilePath[] = "DictDevice.bak";

QString PathOf(const QString& sDictFileName);

/// The records in a JSON object that has each under its identifier. Throws `ErrorKind::InvalidData`.
DeviceDictionary ReadRecords(const Json& cameras);

struct Contents {
    DeviceDictionary cameras;
    StoredCameras stored;  ///< The same cameras, as they are before anyone changes them.
};

/// What the text of a list file holds. Throws `ErrorKind::InvalidData`.
Contents Parse(const QByteArray& text);

StoredCameras Capture(const DeviceDictionary& cameras);

/// Replaces the data file in one step. Only the differences between `before` and `now` are this process's to
/// write: for the rest the file holds, which another process may have changed. A file that cannot be read is set
/// aside. Gives the `before` of the next save.
StoredCameras Save(const StoredCameras& before, StoredCameras now);

/// Copies the data file over the backup if it is larger than 6000 bytes. False when it gives no camera.
bool Backup();

}  // namespace CameraListFile
