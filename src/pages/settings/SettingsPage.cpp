/*
 * Handles the settings page's commands: choosing the folder for media files, showing the tile log,
 * and starting imports, exports and merging. The button handlers detach a task and return at once,
 * so the page stays responsive while a picker is open or files are handled. Choosing a folder
 * changes the setting after both sub-folders and the lasting access have been obtained.
 */
#include "pages/settings/SettingsPage.h"

#include "controls/Commands.h"
#include "core/App.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TileUpdateLog.h"
#include "pages/common/layouts/LayoutTransfer.h"
#include "pages/settings/transfer/CameraImport.h"
#include "pages/settings/transfer/MergeMediaFiles.h"

namespace {

/// Opens or creates the sub-folder for one kind of media file. The folder above it will not do.
Task<QString> RequireSubFolderAsync(QString sFolder, QString sSubFolderName) {
    const auto subFolder = co_await App::GetStorageFolderBySubFolderName(sFolder, sSubFolderName);
    // A fallback is refused as well as a missing folder, since the media would otherwise go
    // somewhere the user did not choose.
    if (!subFolder || subFolder->bIsFallback) {
        throw Error(ErrorKind::Denied, "The folder " + App::sStorageSubFolderName + '/' + sSubFolderName +
                                           " cannot be created in " + sFolder + '.');
    }
    co_return subFolder->sPath;
}

}  // namespace

Task<> SettingsPage::OnNavigatedTo(NavigationEvent) {
    try {
        _autoStart.OnArrival();
        Set(_sMediaFileStorageLocation, co_await App::GetMediaFileStorageLocationPath());
    } catch (const std::exception& ex) {
        ShowCommandFailure("Exception from OnNavigatedTo():", ex);
    }
}

void SettingsPage::btMediaStorageLocation_Click() {
    Detach(ChooseMediaFolderAsync());
}

// Lets the user pick a folder, checks that it can be used, and stores it. Failures at any step are
// caught here, because the caller detaches the task and does not wait for a result.
Task<> SettingsPage::ChooseMediaFolderAsync() {
    const auto self = shared_from_this();
    try {
        const QString sFolder = co_await Utility::PickAsync({.kind = PickerRequest::Kind::Folder,
                                                             .startLocation = PickerRequest::Location::Computer,
                                                             .sCommitText = "Select",
                                                             .sSettingsIdentifier = App::sMediaFileLocationIdentifier});
        // An empty path means that nothing was picked, and the present folder stays.
        if (sFolder.isEmpty()) co_return;
        // Both sub-folders are required before the setting is touched, so a folder that cannot
        // hold them does not replace a working one.
        const QString sVideos = co_await RequireSubFolderAsync(sFolder, App::VIDEO_FOLDER_NAME);
        const QString sPictures = co_await RequireSubFolderAsync(sFolder, App::sPicturesFolderName);

        // The token, not the path, is what gets stored. Without one the earlier setting is kept.
        const QString sToken = Utility::AddToFutureAccessList(sFolder);
        if (sToken.isEmpty()) {
            Utility::ShowMessageAsync("Unable to store the selected folder for future use.  Please report this error.");
            co_return;
        }
        Utility::SetSettingValue(Settings::sMediaStorageFolderTokenKey, sToken);
        // Read back through the app instead of showing the picked path, so the page displays the
        // location that is really in use.
        Set(_sMediaFileStorageLocation, co_await App::GetMediaFileStorageLocationPath());
        Utility::ShowMessageAsync(
            "The following sub-folders have existed or been created to store videos and snapshots respectively:" + NL +
            sVideos + NL + sPictures);
    } catch (const std::exception& ex) {
        // This text also covers errors after the picker, such as a sub-folder that cannot be
        // created; the message appended to it tells which.
        const QString sMessage = "Error occurred in opening folder picker: " + MessageOf(ex);
        Utility::ShowMessageAsync(sMessage);
        Utility::LogOrReport(sMessage, ex);
    }
}

void SettingsPage::tbStartScreenUpdateLog_Checked() {
    // Fetched when the box is ticked, so the text is as of that moment and costs nothing on
    // arrival.
    Set(_sStartScreenUpdateLog, Utility::GetTileUpdateLog());
}

void SettingsPage::btImport_Click() {
    // The task is given nothing of the page, so it needs no reference that keeps the page alive.
    Detach(CameraImport::PickAndImportAsync());
}

void SettingsPage::btExportMultiview_Click() {
    Detach(LayoutTransfer::PickAndExportAsync());
}

void SettingsPage::btImportMultiview_Click() {
    Detach(LayoutTransfer::PickAndImportAsync());
}

void SettingsPage::btMergeMediaFiles_Click() {
    Detach(MergeMediaFilesAsync());
}
