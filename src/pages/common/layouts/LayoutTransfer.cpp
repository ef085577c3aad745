#include "pages/common/layouts/LayoutTransfer.h"

#include <QDateTime>

#include "controls/Commands.h"
#include "core/App.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "pages/common/layouts/LayoutArchive.h"

namespace {

const QString kExtension = QStringLiteral(".mvc");
const QString kTypeName = QStringLiteral("Kestrove Multi-view configurations");

QString CreateStagingFile() {
    const QString sPath = FileSystem::Child(Folders::Cache(), "multiviews.zip");
    FileSystem::CreateFile(sPath, FileSystem::Access::Private);
    return sPath;
}

void TellImportFailure(const QString& sPath, const std::exception& ex) {
    if (KindOf(ex) == ErrorKind::InvalidData) {
        Utility::ShowMessageAsync("Unable to read the selected file.  The file may be a wrong type or corrupted.");
    } else if (KindOf(ex) == ErrorKind::IO) {
        const bool bOneDrive = sPath.toLower().contains("skydrive") || sPath.toLower().contains("onedrive");
        Utility::ShowMessageAsync(
            QString("Unable to read the selected file%1.  Could you verify the file by checking if you can copy it to "
                    "another location?")
                .arg(bOneDrive ? " from your OneDrive" : ""));
    } else {
        Utility::ShowMessageAsync("An error occurred in reading multi-view configuration file: " + MessageOf(ex));
        Utility::LogOrReport("Exception in btImportMultiview_Click():", ex);
    }
}

}  // namespace

Task<> LayoutTransfer::PickAndExportAsync() {
    try {
        const auto sStaging = co_await Utility::RepeatTryAsync(
            [] { return RunOnWorker(&CreateStagingFile); },
            {.sStatementName = "ApplicationData.Current.LocalCacheFolder.CreateFileAsync",
             .atExcludedExceptions = {ErrorKind::NotFound, ErrorKind::Busy},
             .sCaller = "btExportMultiview_Click"});
        if (!sStaging) co_return Utility::ShowMessageAsync("Sorry, unable to create a multiviews.zip. Please report.");

        auto lock = co_await App::alMVCFile.LockAsync();
        const QByteArray archive = co_await RunOnWorker([&] {
            LayoutArchive::Export(*sStaging);
            return FileSystem::ReadFile(*sStaging);
        });
        lock.reset();

        const QString sTarget = co_await Utility::PickAsync(
            {.kind = PickerRequest::Kind::SaveFile,
             .sTypeName = kTypeName,
             .extensions = {kExtension},
             .sSuggestedName = "Kestrove " + QDateTime::currentDateTime().toString("yyyy-MM-dd HHmmss") + kExtension});
        if (sTarget.isEmpty()) co_return;
        const PendingWork pending;
        co_await RunOnWorker([&] { FileSystem::ReplaceFile(sTarget, archive, FileSystem::Access::Shared); });
    } catch (const std::exception& ex) {
        ShowCommandFailure("Exception from btExportMultiview_Click():", ex);
    }
}

Task<> LayoutTransfer::PickAndImportAsync() {
    QString sPath;
    try {
        sPath = co_await Utility::PickAsync({.sTypeName = kTypeName, .extensions = {kExtension}});
        if (sPath.isEmpty()) co_return;
        const PendingWork pending;
        const auto lock = co_await App::alMVCFile.LockAsync();
        const int iCount = co_await RunOnWorker([&] { return LayoutArchive::Import(sPath); });
        Utility::ShowMessageAsync("Number of imported multi-view configurations: " + QString::number(iCount));
    } catch (const std::exception& ex) {
        TellImportFailure(sPath, ex);
    }
}
