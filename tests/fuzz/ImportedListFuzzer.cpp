// The input is the plain text of an exported list. Whatever is accepted must survive being stored.

#include "cameras/list/CameraListFile.h"
#include "cameras/list/Import.h"
#include "core/Ciphers.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using enum IPCameraUtility::ExportFormat;
    const QString sText = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The input itself picks the format: text that starts with a brace is read as enciphered
    // records, anything else as the portable form.
    const bool bPortable = !sText.startsWith('{');
    // Encoded here so that changes to the input reach the list's parser instead of failing at the
    // cipher.
    const QByteArray file = bPortable ? Utility::EncryptInvertByte(sText) : Utility::EncryptSymetric(sText, "key");

    DeviceDictionary cameras;
    try {
        const auto format = bPortable ? InvertedPortable : EncipheredRecords;
        for (const auto& camera : IPCameraUtility::ReadExportedCameras(file, format, "key")) cameras.Set(camera);
    } catch (const Error&) {
        return 0;
    }

    Json stored = Json::object();
    for (const StoredCamera& camera : CameraListFile::Capture(cameras)) {
        stored[camera.gID.toString(QUuid::WithoutBraces).toStdString()] = camera.record;
    }
    // Records are keyed by ID, so two cameras sharing one would shrink the count. An Error thrown
    // here is not caught either.
    if (CameraListFile::ReadRecords(ParseJson(ToJsonBytes(stored))).size() != cameras.size()) std::abort();
    return 0;
}
