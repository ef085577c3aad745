#include "cameras/list/Import.h"

#include "cameras/CameraList.h"
#include "cameras/NVTInfoUniversal.h"
#include "cameras/RecordJson.h"
#include "cameras/list/CameraListFile.h"
#include "core/Ciphers.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "platform/Async.h"

namespace IPCameraUtility {
namespace {

std::optional<ExportFormat> FormatOf(const QString& sFileName) {
    if (sFileName.contains(".config3")) return ExportFormat::EncipheredRecords;
    if (sFileName.contains(".config4")) return ExportFormat::EncipheredPortable;
    if (sFileName.contains(".config5")) return ExportFormat::InvertedPortable;
    return std::nullopt;
}

Json Decode(QByteArray ab, ExportFormat format, const QString& sPassphrase) {
    if (format == ExportFormat::InvertedPortable) {
        PCLUtility::InvertBits(ab);
        return ParseJson(ab);
    }
    const auto text = ab.isEmpty() ? std::nullopt : Utility::DecryptSymetric(ab, sPassphrase);
    if (!text) {
        throw Error(ErrorKind::InvalidData,
                    "Error in decryption: the file is damaged or was written with another passphrase.");
    }
    return ParseJson(*text);
}

ImportResult Failure(const QString& sFileName, const QString& sReason) {
    return {false, "Importing device list from file " + sFileName + " failed with error: " + sReason};
}

}  // namespace

DeviceDictionary::Records ReadExportedCameras(QByteArray ab, ExportFormat format, const QString& sPassphrase) {
    const Json json = Decode(std::move(ab), format, sPassphrase);
    if (format == ExportFormat::EncipheredRecords) return CameraListFile::ReadRecords(json).Values();

    if (!json.is_array()) throw Error(ErrorKind::InvalidData, "The text is not a list of cameras.");
    DeviceDictionary::Records cameras;
    for (const Json& portable : json) cameras.push_back(portable.get<NVTInfoUniversal>().ToCamera());
    return cameras;
}

QByteArray ExportCameras(const DeviceDictionary::Records& cameras) {
    Json array = Json::array();
    for (const auto& camera : cameras) array.push_back(NVTInfoUniversal::From(*camera));
    return Utility::EncryptInvertByte(ToJsonText(array));
}

Task<ImportResult> AddDeviceFromEncryptedDeviceDictionary(QByteArray ab, QString sFileName) {
    if (ab.isEmpty()) {
        PCLUtility::AddLog("byte[] ab in AddDeviceFromEncryptedDeviceDictionary is null or empty.");
        co_return {};
    }
    const auto format = FormatOf(sFileName);
    if (!format) {
        PCLUtility::AddLog("The extension is neither .config4 nor .config5. Strange!!!");
        co_return Failure(sFileName, "Its extension is not .config3, .config4 or .config5.");
    }

    try {
        const QString sPassphrase = Utility::GetOrSetDefaultSettingValue(Settings::Passphrase);
        const auto cameras = co_await RunOnWorker([&] { return ReadExportedCameras(ab, *format, sPassphrase); });

        const auto dictDevice = co_await GetDeviceDictionary();
        const auto added = dictDevice->AddNew(cameras);
        QString sNames;
        for (const auto& camera : added) sNames += camera->sName + NL;
        if (format != ExportFormat::EncipheredRecords && added.size() < cameras.size()) {
            PCLUtility::AddLog(QString("Skipped %1 known devices in importing.").arg(cameras.size() - added.size()));
        }
        const QString sReason = co_await TrySaveDictDeviceAsync(dictDevice);
        if (!sReason.isNull() && !added.empty()) {
            // They would be gone at the next start, and a second try would skip them as known.
            dictDevice->RemoveAll(added);
            co_return Failure(sFileName, sReason);
        }
        co_return {.sText = sNames};
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::InvalidData) {
            PCLUtility::AddLogEx(ex);
        } else {
            Utility::LogMessageJsonExAsynch("Exception from AddDeviceFromEncryptedDeviceDictionary().", ex);
        }
        co_return Failure(sFileName, MessageOf(ex));
    }
}

}  // namespace IPCameraUtility
