#pragma once

#include <deque>

#include "pages/home/tiles/DeviceItemList.h"
#include "platform/Async.h"

class ONVIFDevice;

/// Sets up, one after another, the ONVIF cameras that were stored without having been contacted, such as imported
/// ones. Each shows its progress on its tile.
class PendingSetups : public std::enable_shared_from_this<PendingSetups> {
public:
    /// Cancelling `bDisposed` ends the running set-up and starts no other.
    explicit PendingSetups(CancelToken bDisposed) : _bDisposed(std::move(bDisposed)) {}

    /// Makes the pending ones among these tiles the queue. Starts nothing.
    void Refill(const DeviceItemList::Items& items);
    /// Starts the next set-up, whose end starts the one after it.
    void FinshPendingONVIFConfigurations();

private:
    Task<> callbackONVIFDeviceInfoCallbackPendingConfiguration(std::shared_ptr<ONVIFDevice> d,
                                                               std::shared_ptr<DeviceItem> di);

    const CancelToken _bDisposed;
    std::deque<std::shared_ptr<DeviceItem>> _qDevicesONVIFConfigPending;
    std::shared_ptr<DeviceItem> _nvtinfoCurrentONVIFConfig;
};
