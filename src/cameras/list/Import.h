#pragma once

#include <QByteArray>
#include <QString>

#include "cameras/DeviceDictionary.h"
#include "platform/Task.h"

namespace IPCameraUtility {

struct ImportResult {
    bool bSucceeded = true;
    /// The names of the added cameras, each followed by a line break; or, after a failure, the sentence to show.
    QString sText;
};

/// Adds the cameras of an exported list that the camera list does not have yet, and saves it. The format is told by
/// ".config3", ".config4" or ".config5" in the file's name. A failure adds nothing; none is thrown.
Task<ImportResult> AddDeviceFromEncryptedDeviceDictionary(QByteArray ab, QString sFileName);

/// The content of a ".config5" file with these cameras.
QByteArray ExportCameras(const DeviceDictionary::Records& cameras);

enum class ExportFormat {
    EncipheredRecords,   ///< ".config3": whole camera records under their identifiers.
    EncipheredPortable,  ///< ".config4": an array of `NVTInfoUniversal`.
    InvertedPortable,    ///< ".config5": the same array, every bit inverted.
};

/// The cameras of an exported list, in its order. Throws an `Error` of the kind `InvalidData`.
DeviceDictionary::Records ReadExportedCameras(QByteArray ab, ExportFormat format, const QString& sPassphrase);

}  // namespace IPCameraUtility
