#pragma once

#include "HostPage.h"
#include "cameras/CredentialRefusals.h"
#include "core/Settings.h"
#include "driver/CameraRecords.h"
#include "driver/Driver.h"
#include "driver/LifeAnew.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/HttpAuthentication.h"
#include "platform/logins/LogInRefusals.h"
#include "support/Playback.h"

/// A camera that is given by its stream address.
inline std::shared_ptr<NVTInfo> CameraAt(const QUrl& address, const QString& sName = "Yard") {
    return StreamCamera(sName, address.scheme() == "rtsp" ? NVTType::RTSP : NVTType::MJPEG, address);
}

/// Goes on as a new process of the app would: the nonces that servers gave this one are gone, and the refused and
/// accepted log-ins are read again from the file that all processes of the profile share, which is left as it is.
inline void CountRefusalsAsANewProcess() {
    HttpAuthentication::ForgetAll();
    const QString sStore = Folders::Config() + "/log-in-refusals.json";
    const FileLock lock(sStore + ".lock");
    // Written anew with what it holds, the file is one that this process has not read yet.
    if (QFile::exists(sStore)) FileSystem::ReplaceFile(sStore, FileSystem::ReadFile(sStore));
}

/// The refused log-ins that the settings keep, as they are stored.
inline QString StoredRefusals() {
    return Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey);
}

/// A window with one camera view, or a wall of `iSide` by `iSide` named "cell0", "cell1" and so on.
///
///     ViewDriver ui;
///     ui.Show(CameraAt(server.Url()));
///     ASSERT_TRUE(ui.WaitForPicture("red"));
///     ui.ClickControl("btPausePlay");
class ViewDriver : public Driver {
public:
    explicit ViewDriver(int iSide = 1) : Driver({{PageId::Display, PageType::Of<HostPage>("Tests/HostScreen.qml")}}) {
        Reopen(iSide);
    }

    /// Leaves the page for a new one, with new views.
    void Reopen(int iSide = 1) {
        const std::weak_ptr left = CurrentPage<HostPage>();
        Open(PageId::Display, iSide);
        if (!WaitFor([&] { return CurrentPage<HostPage>() != left.lock(); })) throw std::runtime_error("No page.");
    }

    HostPage& Host() { return *CurrentPage<HostPage>(); }
    UserControlDeviceView& View(int iCell = 0) { return *Host().views.at(iCell); }

    /// Puts the camera into the list, and into a view.
    void Show(const std::shared_ptr<NVTInfo>& camera, const QString& sProfileToken = {}, int iCell = 0) {
        Await(IPCameraUtility::GetDeviceDictionary())->Set(camera);
        Show(StreamInfo{camera, sProfileToken, camera->bIsMuted, camera->stretch}, iCell);
    }
    void Show(const StreamInfo& si, int iCell = 0) {
        View(iCell).Initialize(CurrentPage<HostPage>(), std::make_shared<StreamInfo>(si), Host().iSide > 1);
    }

    /// Waits until the view shows a live picture, of that colour if one is given.
    [[nodiscard]] bool WaitForPicture(const QString& sColor = {}, int iCell = 0) {
        return WaitFor([&] {
            const ViewState& state = *View(iCell).State();
            if (state.bShowStatus() || !state.img || state.img->ShownCount() == 0) return false;
            return sColor.isEmpty() || ColorName(ColorAt(Find(Cell(iCell)))) == sColor;
        });
    }

    /// Moves the pointer over the view, which brings its controls up.
    void Hover(int iCell = 0) {
        const QPoint centre = Reach(Find(Cell(iCell)));
        MoveTo(centre - QPoint(0, 21));
        MoveTo(centre - QPoint(0, 20));
    }
    void ClickControl(const QString& sName, int iCell = 0) {
        Hover(iCell);
        Click(Cell(iCell) + '/' + sName);
    }

    static QString Cell(int iCell) { return "cell" + QString::number(iCell); }
};
