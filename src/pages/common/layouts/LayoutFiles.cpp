#include "pages/common/layouts/LayoutFiles.h"

#include <QDir>
#include <QRegularExpression>

#include "core/App.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/Settings.h"
#include "core/UserReports.h"

namespace LayoutFiles {
namespace {

QString PathOf(const QString& sFileName) {
    return FileSystem::Child(OpenFolder(), sFileName);
}

void TellSaveFailure(const std::exception& ex) {
    const QString sText = "Multi-view configuration saving error: ";
    switch (KindOf(ex)) {
        case ErrorKind::NotFound:
            return Utility::ShowAndLogMessage(
                "Sorry, the app is unable to create the multi-view configuration file.  Please report this error. ");
        case ErrorKind::Denied:
        case ErrorKind::Busy:
            return Utility::ShowAndLogMessage(
                "Sorry, the app failed to save the multi-view configuration.  There is a file access issue.");
        case ErrorKind::IO:
        case ErrorKind::DiskFull: break;
        default: Utility::ShowMessageAsync(sText + MessageOf(ex));
    }
    Utility::LogMessageJsonExAsynch(sText, ex);
}

void ShowUnreadable(const std::exception& ex) {
    Utility::ShowMessageAsync(
        "An error occurred. You may need to recreate the multi-view configuration.  Sorry for the inconvenience.  "
        "Error: " +
        MessageOf(ex));
}

/// Without the type names that records of older versions carry. Reading ignores them anyway, and taking them out
/// can leave a comma behind, so this is only for the log.
QString WithoutTypeNames(QString sText) {
    static const QRegularExpression kTypeName(R"("Type":\s*?\{[^}]*?"Namespace":[^}]*?"Name":[^}]*?\})");
    return sText.remove(kTypeName);
}

/// Throws only when the file cannot be read. Blocks.
std::shared_ptr<MultiViewConfiguration> Read(const QString& sFileName) {
    const QString sPath = PathOf(sFileName);
    // What is no regular file of this user in its place (a link, a FIFO) is set aside, never read.
    const auto read = FileSystem::ReadOwnFileOrSetAside(sPath, kLargestFile);
    if (!read) throw Error(ErrorKind::NotFound, "There is no file " + sFileName + '.');
    const QByteArray& content = *read;
    Json json;
    try {
        json = ParseJson(content);
    } catch (const Error& ex) {
        ShowUnreadable(ex);
        PCLUtility::AddLogEx(ex);
        // One bad write must not cost the user the wall, so the file stays, under a name that is no layout's.
        PCLUtility::AddLog("The unreadable multi-view configuration is kept as " + FileSystem::SetAside(sPath));
        return nullptr;
    }
    try {
        const auto mvc = std::make_shared<MultiViewConfiguration>();
        from_json(json, *mvc);
        // Choosing, saving and deleting go by the identifier, and must come back to this file.
        mvc->guid = QUuid::fromString(sFileName);
        return mvc;
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync("An error occurred in retrieving multi-view configuration.  Please report.  Error: " +
                                  MessageOf(ex));
        PCLUtility::AddLogEx(ex);
        // The log masks passwords.
        PCLUtility::AddLog("File" + sMultiViewFolderName + NL + WithoutTypeNames(QString::fromUtf8(content)));
        return nullptr;
    }
}

}  // namespace

QString OpenFolder() {
    const QString sFolder = FileSystem::Child(Folders::Local(), sMultiViewFolderName);
    FileSystem::CreateFolder(sFolder);
    return sFolder;
}

bool IsLayoutName(const QString& sFileName) {
    const QUuid guid = QUuid::fromString(sFileName);
    return !guid.isNull() && guid.toString(QUuid::WithoutBraces) == sFileName;
}

QStringList ListFileNames() {
    const QString sFolder = OpenFolder();
    FileSystem::RequireFolder(sFolder);
    QStringList names = QDir(sFolder).entryList(QDir::Files, QDir::Name);
    names.removeIf([](const QString& sName) { return !IsLayoutName(sName); });
    return names;
}

Task<> SaveMVCAsync(std::shared_ptr<const MultiViewConfiguration> mvc) {
    const PendingWork pending;
    try {
        const QString sFileName = mvc->FileName();
        const QByteArray content = ToJsonBytes(*mvc);
        const auto lock = co_await App::alMVCFile.LockAsync();
        const auto sFolder = co_await Utility::RepeatTryAsync(
            [] { return RunOnWorker(&OpenFolder); },
            {.sStatementName = "ApplicationData.Current.LocalFolder.CreateFolderAsync", .sCaller = "SaveMVCAsync"});
        if (!sFolder) {
            Utility::ShowAndLogMessage(
                "Sorry, the app is unable to open the multi-view folder.  Please report this error. ");
            co_return;
        }
        co_await RunOnWorker([&] { FileSystem::ReplaceOwnFile(FileSystem::Child(*sFolder, sFileName), content); });
        Utility::SetSettingValue(Settings::sLastMultiViewConfigurationKey, sFileName);
    } catch (const std::exception& ex) {
        TellSaveFailure(ex);
    }
}

Task<std::shared_ptr<MultiViewConfiguration>> RetrieveMultiViewConfigurationAsync(QString sFileName) {
    try {
        const auto lock = co_await App::alMVCFile.LockAsync();
        if (IsLayoutName(sFileName)) co_return co_await RunOnWorker([&] { return Read(sFileName); });
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::Denied) {
            Utility::ShowMessageAsync("An error occurred in retrieving multi-view configuration. Error: " +
                                      MessageOf(ex));
            PCLUtility::AddLogEx(ex);
        } else if (KindOf(ex) != ErrorKind::NotFound) {
            ShowUnreadable(ex);
            Utility::LogOrReport("Multi-view configuration retrieval error: ", ex);
        }
    }
    co_return std::shared_ptr<MultiViewConfiguration>();
}

Task<> DeleteAsync(QString sFileName) {
    const auto lock = co_await App::alMVCFile.LockAsync();
    if (!co_await RunOnWorker([&] { return FileSystem::RemoveFile(PathOf(sFileName)); })) {
        throw Error(ErrorKind::NotFound, "There is no file " + sFileName + '.');
    }
}

}  // namespace LayoutFiles
