#include "pages/common/tiles/Pinning.h"

#include "cameras/NVTInfo.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "core/App.h"
#include "core/AppInfo.h"
#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UserReports.h"
#include "pages/common/tiles/Tiles.h"

using XRUtils::GetString;

namespace {

Task<Snapshot> RecordOfAsync(std::shared_ptr<const NVTInfo> ni) {
    const QUrl address = co_await IPCameraUtility::GetCameraSnapshotURL(ni);
    co_return Snapshot{.sID = ni->sID(),
                       .sName = ni->sName,
                       .sURL = address.toString(QUrl::FullyEncoded),
                       .sUserName = ni->sUserName,
                       .sPassword = ni->sPassword};
}

bool IsLiveTile(const NVTInfo& ni) {
    return Utility::GetOrSetDefaultSettingValue(Settings::sPinnedDeviceGUIDKey) == ni.sID();
}

void WarnWithoutBackgroundTask() {
    if (App::bBackgroundTaskAllowed) return;
    Utility::ShowMessageAsync(
        GetString("the_image_of_the_active_tile_will_not_be_updated_periodically_in_the_background_because_the_"
                  "request_for_background_task_"));
}

Task<bool> ConfirmAsync(QString sTitle, QString sQuestion) {
    return Utility::ShowConfirmationDialogAsync(std::move(sTitle), std::move(sQuestion), GetString("yes"),
                                                GetString("no"));
}

}  // namespace

Task<> Pinning::ToggleLiveTileAsync(std::shared_ptr<const NVTInfo> ni) {
    if (IsLiveTile(*ni)) {
        Utility::SetSettingValue(Settings::sPinnedDeviceGUIDKey, "");
        const PendingWork pending;
        co_return co_await Snapshot::DeleteSnapshotFileAsync(Tiles::sSnapshotFileName);
    }

    const Snapshot record = co_await RecordOfAsync(ni);
    if (record.sURL.isEmpty()) {
        co_return Utility::ShowMessageAsync(
            "Sorry, but unable to obtain the snapshot URL for this device, so it cannot be set as the live tile image");
    }
    Utility::SetSettingValue(Settings::sPinnedDeviceGUIDKey, record.sID);
    co_await record.SaveAsync(Tiles::sSnapshotFileName);
    WarnWithoutBackgroundTask();
}

bool Pinning::IsPinnedToStart(const NVTInfo& ni) {
    return Launchers::Exists(ni.sID());
}

Task<> Pinning::TogglePinToStartAsync(std::shared_ptr<const NVTInfo> ni) {
    const QString sID = ni->sID();
    try {
        if (IsPinnedToStart(*ni)) {
            if (co_await ConfirmAsync(GetString("unpin_from_start"),
                                      GetString("remove_this_camera_from_the_applications_menu_"))) {
                co_await RunOnWorker([&] { Launchers::Remove(sID); });
            }
            co_return;
        }

        if (co_await ConfirmAsync(GetString("pin_to_start"), GetString("add_this_camera_to_the_applications_menu_"))) {
            // A desktop ignores a launcher without a name.
            const QString sName = ni->sName.trimmed().isEmpty() ? PCLUtility::sAppName : ni->sName;
            co_await Tiles::ShowAsync({.sID = sID, .sName = sName, .sArgument = "GID=" + sID}, sID);
        }
        const Snapshot record = co_await RecordOfAsync(ni);
        co_await record.SaveAsync(Tiles::RecordFileName(sID));
        WarnWithoutBackgroundTask();
    } catch (const std::exception& ex) {
        if (Utility::IsEnvironmentFailure(ex)) {
            PCLUtility::AddLogEx(ex);
            Utility::ShowMessageAsync(GetString("sorry_an_error_has_just_occurred_please_report_this_error_") +
                                      MessageOf(ex));
        } else {
            Utility::ShowAndLogException(ex);
        }
    }
}

Task<> Pinning::UpdateRecordsAsync(std::shared_ptr<const NVTInfo> ni) {
    const PendingWork pending;
    QStringList files;
    if (IsLiveTile(*ni)) files << Tiles::sSnapshotFileName;
    if (co_await Snapshot::GetSnapshotAsync(Tiles::RecordFileName(ni->sID())))
        files << Tiles::RecordFileName(ni->sID());
    if (files.isEmpty()) co_return;
    const Snapshot record = co_await RecordOfAsync(ni);
    for (const QString& sFile : files) co_await record.SaveAsync(sFile);
}

Task<> Pinning::ForgetAsync(std::shared_ptr<const NVTInfo> ni) {
    const PendingWork pending;
    const QString sID = ni->sID();
    if (IsLiveTile(*ni)) co_await ToggleLiveTileAsync(ni);
    co_await RunOnWorker([&] { Launchers::Remove(sID); });
    co_await Snapshot::DeleteSnapshotFileAsync(Tiles::RecordFileName(sID));
}
