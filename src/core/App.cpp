#include "core/App.h"

#include <QFileInfo>

#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UserReports.h"

namespace {

Task<QString> DefaultMediaFolderAsync() {
    QString sError;
    try {
        co_return co_await RunOnWorker(Folders::Pictures);
    } catch (const Error& ex) {
        sError = ex.Message();
    }
    co_await Delay(300ms);
    const QString sLocal = Folders::Local();
    PCLUtility::AddLog("Unable to access folder Pictures due to error: " + sError + NL +
                       "The following folder is used for media files: " + sLocal);
    co_return sLocal;
}

/// Whether the folder is there; if not, the user is told.
Task<bool> CheckChosenFolderAsync(QString sFolder) {
    try {
        co_await RunOnWorker([sFolder] { FileSystem::RequireFolder(sFolder); });  // it may be on a slow network drive
        co_return true;
    } catch (const Error& ex) {
        Utility::ShowMessageAsync(
            (ex.Kind() == ErrorKind::NotFound
                 ? "Unable to find the specified media storage folder.  Please specify it again. Error: "
                 : "Retrieving the media storage folder failed with error: ") +
            ex.Message());
        co_return false;
    }
}

/// Nothing when every try failed. Throws for a name that is not valid.
Task<std::optional<QString>> OpenOrCreateFolderAsync(QString sParent, QString sName, QString sStatementName,
                                                     std::vector<ErrorKind> onlyLogged) {
    const auto create = [sFolder = FileSystem::Child(sParent, sName)] {
        FileSystem::CreateFolder(sFolder);
        return sFolder;
    };
    return Utility::RepeatTryAsync([create] { return RunOnWorker(create); },
                                   {.sStatementName = sStatementName,
                                    .atExcludedExceptions = std::move(onlyLogged),
                                    .sCaller = "GetStorageFolderBySubFolderName"});
}

}  // namespace

void App::InitializeXRUtils() {
    const QString sLanguageCode = Utility::GetOrSetDefaultSettingValue(Settings::sLanguageCodeKey);
    XRUtils::Initialize(XRUtils::kLibraryStrings, true, sLanguageCode);
    XRUtils::Initialize(XRUtils::kAppStrings, false, sLanguageCode);
}

Task<QString> App::GetMediaStorageFolderAsync() {
    QString sFolder;
    try {
        sFolder = co_await DefaultMediaFolderAsync();
        const QString sChosen = Utility::GetOrSetDefaultSettingValue(Settings::sMediaStorageFolderTokenKey);
        if (!sChosen.isEmpty() && co_await CheckChosenFolderAsync(sChosen)) sFolder = sChosen;
    } catch (const std::exception& ex) {
        PCLUtility::AddLog("An error occurred. Please report this. Error: " + MessageOf(ex));
        Utility::LogMessageJsonExAsynch("Exception from GetMediaStorageFolderAsync():", ex);
    }
    co_return sFolder;
}

Task<std::optional<StorageFolder>> App::GetStorageFolderBySubFolderName(QString sfMediaStorageFolder,
                                                                        QString sSubFolderName) {
    using enum ErrorKind;
    if (sfMediaStorageFolder.isEmpty()) sfMediaStorageFolder = co_await GetMediaStorageFolderAsync();
    if (sfMediaStorageFolder.isEmpty()) {
        Utility::ShowAndLogMessage(
            "Sorry, unable to obtain the folder for storing the media file.  Please report this error. ");
        co_return std::nullopt;
    }

    std::optional<QString> sfKestrove;
    try {
        sfKestrove =
            co_await OpenOrCreateFolderAsync(sfMediaStorageFolder, sStorageSubFolderName,
                                             "sfMediaStorageFolder.CreateFolderAsync", {Denied, Busy, NotFound, IO});
    } catch (const std::exception& ex) {
        const QString sMessage = "Creating sub-folder Kestrove failed. Root folder " +
                                 QFileInfo(sfMediaStorageFolder).fileName() +
                                 " is used to store the media file.  Please report this if it keeps happening.";
        Utility::ShowMessageAsync(sMessage);
        Utility::LogMessageJsonExAsynch(sMessage, ex);
    }
    if (!sfKestrove || sSubFolderName.isEmpty()) co_return StorageFolder{sfMediaStorageFolder, true};

    try {
        const auto sfSubFolder =
            co_await OpenOrCreateFolderAsync(*sfKestrove, sSubFolderName, "sfKestrove.CreateFolderAsync", {});
        if (sfSubFolder) co_return StorageFolder{*sfSubFolder};
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch(
            "Creating media type sub-folder " + sSubFolderName + " failed with error: " + MessageOf(ex), ex);
    }
    co_return StorageFolder{*sfKestrove, true};
}

Task<QString> App::GetMediaFileStorageLocationPath() {
    const QString sFolder = co_await GetMediaStorageFolderAsync();
    if (sFolder.isEmpty()) PCLUtility::AddLog("Unable to locate the media storage folder.");
    co_return sFolder;
}
