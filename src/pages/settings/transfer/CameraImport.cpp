#include "pages/settings/transfer/CameraImport.h"

#include <QFileInfo>

#include "cameras/list/Import.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Text.h"
#include "platform/FileSystem.h"

using Utility::ShowMessageAsync;

namespace {

/// Tens of thousands of cameras fit. A larger file is something else under a wrong name.
constexpr qsizetype kMaxFileSize = 256 << 20;

QString UnreadableFileText(const QString& sPath) {
    const bool bOneDrive =
        sPath.contains("skydrive", Qt::CaseInsensitive) || sPath.contains("onedrive", Qt::CaseInsensitive);
    return QString("Unable to read the selected file") + (bOneDrive ? " from your OneDrive" : "") +
           ".  Could you verify the file by checking if you can copy it to another location?";
}

}  // namespace

Task<> CameraImport::PickAndImportAsync() {
    try {
        const QString sPath = co_await Utility::PickAsync({.extensions = {".config3", ".config4", ".config5"}});
        const QString sName = QFileInfo(sPath).fileName();
        if (sName.isEmpty()) co_return;
        if (sName.size() < 4) co_return ShowMessageAsync("The file name seems to be incorrect: " + sName);
        co_await ImportAsync(sPath);
    } catch (const std::exception& ex) {
        ShowMessageAsync("An error occurred in reading the configuration file: " + MessageOf(ex));
        PCLUtility::AddLog("Exception in btImport_Click()." + NL + MessageOf(ex));
    }
}

Task<> CameraImport::ImportAsync(QString sPath) {
    const QString sName = QFileInfo(sPath).fileName();
    try {
        const QByteArray content = co_await RunOnWorker([&] { return FileSystem::ReadFile(sPath, kMaxFileSize); });
        if (content.isEmpty()) co_return ShowMessageAsync("No import data has been found.");

        const auto result = co_await IPCameraUtility::AddDeviceFromEncryptedDeviceDictionary(content, sName);
        if (!result.bSucceeded) co_return ShowMessageAsync(result.sText);
        ShowMessageAsync(result.sText.isEmpty() ? "No new devices have been found."
                                                : "The following devices have been imported:" + NL + result.sText);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::IO) {
            PCLUtility::AddLogEx(ex);
            ShowMessageAsync(UnreadableFileText(sPath));
        } else {
            ShowUnexpectedFailure("Exception from ImportAsync(). File name: " + sName, ex);
        }
    }
}
