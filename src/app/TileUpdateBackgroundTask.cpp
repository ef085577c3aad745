/*
 * Keeps the desktop tiles' pictures current, in two halves that run in different processes. The
 * windowed app calls RegisterBackgroundTask at start-up, which hands the system a command line and
 * an interval; the process started with it reaches Run. Run first expires old tiles, then, if the
 * setting for the present network allows it, refreshes the app tile and after it the secondary
 * tiles one by one. Outcomes go to the tile-update log, which is cleared at the start of each
 * update.
 */
#include "app/TileUpdateBackgroundTask.h"

#include "cameras/CredentialRefusals.h"
#include "cameras/snapshots/Snapshot.h"
#include "cameras/snapshots/SnapshotAddress.h"
#include "core/App.h"
#include "core/AppInfo.h"
#include "core/Network.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Text.h"
#include "core/TileUpdateLog.h"
#include "pages/common/tiles/Tiles.h"
#include "platform/session/BackgroundTimer.h"

using Utility::AddTileUpdateLog;

namespace {

constexpr auto kInterval = std::chrono::minutes(15);
// Twice the interval, so that a single missed run does not expire a tile: one shown at 12:00 stays
// valid until 12:30, past the run due at 12:15.
constexpr auto kContentLifetime = std::chrono::minutes(30);

QString TimeText() {
    return Utility::ToRegionalText(QDateTime::currentDateTime());
}

QDateTime Expiry() {
    return QDateTime::currentDateTime().addSecs(std::chrono::seconds(kContentLifetime).count());
}

/// Fetches the tile's picture, unless its camera has refused the credentials too often; the refusals that this
/// process meets count with the app's.
Task<bool> RefreshAsync(const Snapshot& record) {
    // Refusals are told by the service that is asked: the snapshot's scheme, host and port, not the host alone.
    const QString sAddress = ParseSnapshotAddress(record.sURL).toString(QUrl::RemoveUserInfo);
    // Called twice on purpose: before the request to decide whether to ask at all, and after it to
    // record the outcome.
    const auto refused = [&] {
        return CredentialRefusals::Of(QUuid(record.sID), sAddress, record.sUserName, record.sPassword);
    };
    // A null string means that the camera may be asked; the test is for null, not for empty.
    if (const QString sRefused = refused(); !sRefused.isNull()) {
        AddTileUpdateLog("Not asking " + record.sName + " for a snapshot: " + sRefused);
        co_return false;
    }
    const bool bRefreshed = co_await record.UpdateSnapshot();
    refused();  // stores what was counted
    co_return bRefreshed;
}

// Without a record this returns normally, so the secondary tiles still get their turn. An
// exception is not caught here and ends the whole update in Run.
Task<> UpdateAppTileAsync() {
    const auto record = co_await Snapshot::GetSnapshotAsync(Tiles::sSnapshotFileName);
    if (!record) co_return AddTileUpdateLog("No device has been set to the back of the Kestrove app tile.");

    const bool bRefreshed = co_await RefreshAsync(*record);
    const QString sComment = bRefreshed ? TimeText() : TimeText() + " Snapshot Retrieval Failed";
    // The record's id is passed even after a failed refresh; only the comment then tells of the
    // failure. A secondary tile gets an empty id instead.
    co_await Tiles::ShowAsync({.sName = PCLUtility::sAppName, .sComment = sComment, .dtExpires = Expiry()},
                              record->sID);
    AddTileUpdateLog("App tile has been updated.");
    if (!bRefreshed) AddTileUpdateLog("Unable to get a snapshot for device set to the back of the app tile.");
}

// Takes its own copy of the launcher, because it changes the comment and the expiry before showing
// it. Exceptions stop here, so one failing camera does not keep the next tiles from being updated.
Task<> UpdateSecondaryTileAsync(Launcher st) {
    // Declared outside the try block so that the handler can tell whether a record was loaded.
    std::optional<Snapshot> record;
    try {
        record = co_await Snapshot::GetSnapshotAsync(Tiles::RecordFileName(st.sID));
        if (!record) throw Error(ErrorKind::NotFound, "The tile has no snapshot record.");
        const bool bRefreshed = co_await RefreshAsync(*record);
        if (!Launchers::Exists(st.sID)) co_return;  // unpinned while the camera was answering

        st.sComment = bRefreshed ? TimeText() : "Snapshot N/A";
        st.dtExpires = Expiry();
        co_await Tiles::ShowAsync(st, bRefreshed ? st.sID : QString());
        AddTileUpdateLog("Secondary tile for " + record->sName + " has been updated.");
    } catch (const std::exception& ex) {
        AddTileUpdateLog("Error occurred for " + st.sName + " Message:" + MessageOf(ex));
        // A missing record and a record without a name are both reported as True.
        const bool bNameless = !record || record->sName.isEmpty();
        Utility::LogMessageJsonExAsynch(QString("Exception when updating a secondary tile. snapshot.sName == null") +
                                            (bNameless ? "True" : "False"),
                                        ex);
    }
}

/// A launcher does not age by itself, and must not go on passing an old picture off as the current one.
Task<> ExpireTilesAsync() {
    for (Launcher tile : co_await RunOnWorker(Launchers::All)) {
        // An invalid date means that the tile has no expiry. A tile whose time is exactly now
        // counts as expired.
        if (!tile.dtExpires.isValid() || tile.dtExpires > QDateTime::currentDateTime()) continue;
        tile.sComment.clear();
        // With the date gone, the next run passes this tile over instead of expiring it again.
        tile.dtExpires = {};
        co_await Tiles::ShowAsync(tile, tile.sID);
    }
}

Task<> UpdateTilesAsync() {
    Utility::ClearTileUpdateLog();
    AddTileUpdateLog("Tile updating started.");
    // Comes before the setting is read, so that old tiles expire even when the user has turned
    // updating off.
    co_await ExpireTilesAsync();
    if (!Utility::GetOrSetDefaultSettingValue(Utility::HasLANConnection() ? Settings::bWiFiStartScreenTileUpdate
                                                                          : Settings::bCellularStartScreenTileUpdate)) {
        co_return AddTileUpdateLog("User has disabled the start screen tile updating.");
    }

    co_await UpdateAppTileAsync();
    // The list is read afresh, after the expiry above may have changed it. Entries without an id
    // are skipped; the app tile is shown without one and has just been handled.
    for (const Launcher& tile : co_await RunOnWorker(Launchers::All)) {
        if (!tile.sID.isEmpty()) co_await UpdateSecondaryTileAsync(tile);
    }
}

}  // namespace

// The name is the argument after the option on the command line; where it is missing, main's code
// passes an empty string. Any name other than the two cases below starts an update, as it is not
// compared with TILE_UPDATE_BACKGROUND_TASK.
Task<> TileUpdateBackgroundTask::Run(QString sTaskName) {
    if (sTaskName.isEmpty()) {
        co_return Utility::LogMessageJsonAsync("details is null in Run() of TileUpdateBackgroundTask.");
    }
    if (sTaskName == Utility::sOpenImageFileTask) co_return;  // a toast's action, which opens nothing
    try {
        co_await UpdateTilesAsync();
    } catch (const std::exception& ex) {
        AddTileUpdateLog("Error occurred:" + MessageOf(ex));
        Utility::LogMessageJsonExAsynch("Exception in Run():", ex);
    }
}

Task<> App::RegisterBackgroundTask() {
    using namespace TileUpdateBackgroundTask;
    // Static, so that overlapping calls in this process share it and one call's removal cannot
    // fall between another's removal and registration.
    static AsyncLock alBackgroundRegistration;
    const PendingWork pending;  // quitting between the two steps would leave no registration at all
    const auto lock = co_await alBackgroundRegistration.LockAsync();
    SimpleLogger sl("RegisterBackgroundTask()");
    try {
        // A refusal leaves any existing registration and the stored setting as they are.
        if (!co_await BackgroundTimer::RequestAccessAsync()) co_return;
        sl.AddLog("Background access is allowed.");

        const BackgroundTimer timer(TILE_UPDATE_BACKGROUND_TASK);
        if (timer.IsRegistered()) {
            sl.AddLog("Unregistering task: " + TILE_UPDATE_BACKGROUND_TASK);
            // A damaged registration cannot be stopped, and is the very one that has to be replaced.
            try {
                co_await timer.UnregisterAsync();
            } catch (const Error& ex) {
                PCLUtility::AddLogEx(ex);
            }
        }
        sl.AddLog("Background task unregistered.");

        sl.AddLog("Background task trigger set.");
        // The two arguments come back to main as argv[1], which selects the run without a window,
        // and argv[2], the task name for Run.
        co_await timer.RegisterAsync(kInterval, {kOption, TILE_UPDATE_BACKGROUND_TASK});
        sl.AddLog("Background task registered.");
        // Set only once the registration has succeeded; an exception before this leaves both the
        // flag and the setting untouched.
        bBackgroundTaskAllowed = true;
        Utility::SetSettingValue(Settings::sBackgroundTaskAllowedKey, true);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::Denied) {
            PCLUtility::AddLog(
                "UnauthorizedAccessException. It should not happen because of the use of alBackgroundRegistration." +
                PCLUtility::RetrieveStackTrace(ex));
        } else if (KindOf(ex) == ErrorKind::InvalidArgument) {
            PCLUtility::AddLogEx(ex);
        } else {
            // Kinds other than the two above carry the steps collected in sl, which show how far
            // the registration got.
            Utility::LogOrReport("Exception in RegisterBackgroundTask(). " + sl.GetLog(), ex);
        }
    }
}
