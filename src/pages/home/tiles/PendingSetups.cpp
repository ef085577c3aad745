#include "pages/home/tiles/PendingSetups.h"

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/setup/DeviceSetup.h"
#include "cameras/setup/PendingSetup.h"
#include "core/Reports.h"
#include "pages/home/tiles/TileRefresh.h"

namespace {

Task<> StoreAsync(std::shared_ptr<ONVIFDevice> d, std::shared_ptr<DeviceItem> di) {
    if (!co_await IPSecurity::StorePendingSetupAsync(di->ni, std::move(d))) co_return;
    di->SetStatus("Setup succeeded");
    Detach(TileRefresh::GetSnapshotAndUpdateTile(di));
}

}  // namespace

void PendingSetups::Refill(const DeviceItemList::Items& items) {
    _qDevicesONVIFConfigPending.clear();
    std::ranges::copy_if(items, std::back_inserter(_qDevicesONVIFConfigPending), &DeviceItem::IsPending);
}

void PendingSetups::FinshPendingONVIFConfigurations() {
    if (_bDisposed.IsCancelled() || _qDevicesONVIFConfigPending.empty()) return;
    const auto di = _nvtinfoCurrentONVIFConfig = _qDevicesONVIFConfigPending.front();
    _qDevicesONVIFConfigPending.pop_front();
    // Its set-up would only count more refused log-ins.
    if (const QString sRefused = CredentialRefusals::Of(*di->ni); !sRefused.isNull()) {
        di->SetNotice(sRefused);
        return FinshPendingONVIFConfigurations();
    }

    const auto finished = [self = shared_from_this(), di](std::shared_ptr<ONVIFDevice> d, const std::any&) {
        Detach(self->callbackONVIFDeviceInfoCallbackPendingConfiguration(std::move(d), di));
    };
    const auto showStatus = [di](const QString& sStatus) { di->SetStatus(sStatus); };
    Detach(IPSecurity::RetrieveIPSecurityDeviceInfoAsync(di->ni->sAddress, di->ni->sUserName, di->ni->sPassword,
                                                         finished, _bDisposed, showStatus, {}, true),
           "Error in FinshPendingONVIFConfigurations(): ");
}

Task<> PendingSetups::callbackONVIFDeviceInfoCallbackPendingConfiguration(std::shared_ptr<ONVIFDevice> d,
                                                                          std::shared_ptr<DeviceItem> di) {
    const auto self = shared_from_this();
    if (di != _nvtinfoCurrentONVIFConfig) co_return;
    try {
        if (!d) {
            Utility::LogMessageJsonAsync(
                "d is null in callbackONVIFDeviceInfoCallbackPendingConfiguration().  This is strange.");
        } else if (d->sError.isEmpty()) {
            co_await StoreAsync(d, di);
        } else if (IPSecurity::IsCredentialsRefusal(*d)) {
            CredentialRefusals::Note(*di->ni, d->sError);
            di->SetNotice(d->sError);
        } else if (const QString sRefused = CredentialRefusals::Of(*di->ni); !sRefused.isNull()) {
            di->SetNotice(sRefused);
        } else {
            di->SetStatus("ONVIF setup error: " + d->sError);
        }
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Error in callbackONVIFDeviceInfoCallbackPendingConfiguration(): ", ex);
    }
    FinshPendingONVIFConfigurations();
}
