#include "pages/home/CameraMenu.h"

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/device/Maintenance.h"
#include "cameras/snapshots/Snapshot.h"
#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "pages/common/AddEditParameters.h"
#include "pages/common/tiles/Pinning.h"
#include "pages/home/MainPage.h"

using XRUtils::GetString;

namespace {

Task<bool> ConfirmAsync(QString sTitle, QString sQuestion) {
    return Utility::ShowConfirmationDialogAsync(std::move(sTitle), std::move(sQuestion), "Yes", "No");
}

Task<> SaveListAsync() {
    co_await IPCameraUtility::SaveDictDeviceAsync(co_await IPCameraUtility::GetDeviceDictionary());
}

Task<> RebootAsync(std::shared_ptr<NVTInfo> ni) {
    if (co_await ConfirmAsync(GetString("reboot_the_camera"),
                              GetString("are_you_sure_you_want_to_reboot_the_device_"))) {
        Utility::ShowMessageAsync(co_await IPCameraUtility::RebootAsync(ni));
    }
}

struct FactoryReset {
    onvif::FactoryDefaultType type;
    QString sTitle;
    QString sQuestion;
    QString sSucceeded;
    QString sFailed;
};

Task<> ResetAsync(std::shared_ptr<NVTInfo> ni, FactoryReset reset) {
    if (!co_await ConfirmAsync(reset.sTitle, reset.sQuestion)) co_return;
    const bool bAccepted = co_await IPCameraUtility::SetSystemFactoryDefaultAsync(ni, reset.type);
    Utility::ShowMessageAsync(bAccepted ? reset.sSucceeded : reset.sFailed);
}

Task<> CleanSettingsAsync(DeviceDictionary::Records cameras) {
    const PendingWork pending;
    for (const auto& ni : cameras) {
        // Such as an earlier version's unkeyed hash of the camera's credentials, which the camera's id does not name.
        CredentialRefusals::Drop(ni->gID);
        co_await Utility::CleanSettingsContainingAsync(ni->sID());
    }
}

}  // namespace

bool CameraMenu::ShowContextMenu(int index) {
    const auto di = _page.listDeviceItems()->At(index);
    if (!di || di->IsAddTile()) return false;

    _diContextMenu = di;
    _bActive = di->ni->bActive;
    _bONVIF = di->ni->mvtTye == NVTType::ONVIF;
    _bLiveTile = Utility::GetOrSetDefaultSettingValue(Settings::sPinnedDeviceGUIDKey) == di->sGID();
    _bPinnedToStart = IsPinnedToStart();
    _bStartDevice = Utility::GetOrSetDefaultSettingValue(Settings::sStartDeviceGUIKey) == di->sGID();
    emit changed();
    return true;
}

void CameraMenu::tmfActive_Click() {
    if (!_diContextMenu) {
        return Utility::ShowMessageAsync("Unable to find the device associated with this tile. Please report.");
    }
    Set(_bActive, !_diContextMenu->ni->bActive);
    _diContextMenu->SetActive(_bActive);
    Detach(SaveListAsync());
}

bool CameraMenu::IsPinnedToStart() const {
    return Pinning::IsPinnedToStart(*_diContextMenu->ni);
}

void CameraMenu::mfiPinLiveTile_Click() {
    Detach(Pinning::ToggleLiveTileAsync(_diContextMenu->ni), "Exception from mfiPinLiveTile_Click():");
}

void CameraMenu::mfiPinToStart_Click() {
    Detach(Pinning::TogglePinToStartAsync(_diContextMenu->ni));
}

void CameraMenu::mfiStartDevice_Click() {
    Utility::SetSettingValue(Settings::sStartDeviceGUIKey, _bStartDevice ? QString("") : _diContextMenu->sGID());
}

void CameraMenu::mfiExplore_Click() {
    _page.Navigate(PageId::Explore, _diContextMenu->sGID());
}

void CameraMenu::mfiEdit_Click() {
    const NVTInfo& ni = *_diContextMenu->ni;
    switch (ni.mvtTye) {
        case NVTType::ONVIF:
        case NVTType::MJPEG:
        case NVTType::RTSP:
        case NVTType::QUARNEL:
            return _page.Navigate(
                PageId::AddEditDevice,
                AddEditParameters{.mode = AddEditParameters::Mode::Edit, .nvttype = ni.mvtTye, .guid = ni.gID});
        default:
            Utility::ShowMessageAsync("Unhandled device type: " + ToString(ni.mvtTye) + ".  Please report this error");
    }
}

void CameraMenu::MfiReboot_Click() {
    Detach(RebootAsync(_diContextMenu->ni));
}

void CameraMenu::mfiRetrieveAccessLog_Click() {
    Detach(ShowLogAsync(_diContextMenu->ni, onvif::SystemLogType::Access));
}

void CameraMenu::mfiRetrieveSystemLog_Click() {
    Detach(ShowLogAsync(_diContextMenu->ni, onvif::SystemLogType::System));
}

Task<> CameraMenu::ShowLogAsync(std::shared_ptr<NVTInfo> ni, onvif::SystemLogType type) {
    const auto owner = _page.shared_from_this();
    const QString sLog = co_await IPCameraUtility::GetSystemLogAsync(ni, type);
    Detach(Utility::CopyToClipboard(sLog));
    _ucTextForEmail.Show(sLog);
}

void CameraMenu::mfiSoftSetFactoryDefault_Click() {
    Detach(ResetAsync(_diContextMenu->ni,
                      {onvif::FactoryDefaultType::Soft, GetString("soft_reset_to_factory_default"),
                       GetString("are_you_sure_you_want_to_soft_reset_this_onvif_device_to_its_factory_default_"
                                 "network_settings_will_be_preserved_"),
                       GetString("soft_resetting_the_onvif_device_appears_to_be_successful_"),
                       GetString("soft_resetting_the_onvif_device_appears_to_have_failed_")}));
}

void CameraMenu::mfihardSetFactoryDefault_Click() {
    Detach(ResetAsync(
        _diContextMenu->ni,
        {onvif::FactoryDefaultType::Hard, GetString("hard_reset_to_factory_default"),
         GetString("are_you_sure_you_want_to_hard_reset_this_onvif_device_to_its_factory_default_network_settings_"
                   "will_be_reset_so_the_device_may_not_be_reachable_after_the_hard_reset_"),
         GetString("hard_reset_appears_to_be_successful_"), GetString("hard_reset_appears_to_have_failed_")}));
}

void CameraMenu::mfiDelete_Click() {
    Detach(DeleteAsync(_diContextMenu->ni));
}

Task<> CameraMenu::DeleteAsync(std::shared_ptr<NVTInfo> ni) {
    const auto owner = _page.shared_from_this();
    if (!co_await ConfirmAsync(GetString("delete"), GetString("are_you_sure_you_want_to_delete_this_configuration_"))) {
        co_return;
    }
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    dictDevice->Remove(ni->gID);
    co_await IPCameraUtility::SaveDictDeviceAsync(dictDevice);
    Detach(CleanSettingsAsync({ni}));
    Detach(Pinning::ForgetAsync(ni));
    Snapshot::CleanSnapshotFiles(ni->sID());
    co_await _page.InitializeAsync();
}

void CameraMenu::mfiDeleteAll_Click() {
    Detach(DeleteAllAsync());
}

Task<> CameraMenu::DeleteAllAsync() {
    const auto owner = _page.shared_from_this();
    if (!co_await ConfirmAsync(GetString("delete_all"),
                               GetString("are_you_sure_you_want_to_delete_all_the_configurations_"))) {
        co_return;
    }
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    Detach(CleanSettingsAsync(dictDevice->Values()), "Exception from mfiDeleteAll_Click():");
    for (const auto& ni : *dictDevice) Detach(Pinning::ForgetAsync(ni));
    dictDevice->Clear();
    co_await IPCameraUtility::SaveDictDeviceAsync(dictDevice);
    co_await _page.InitializeAsync();
}

void CameraMenu::mfiDeviceRecordings_Click() {
    _page.Navigate(PageId::DeviceRecordings, _diContextMenu->sGID());
}
