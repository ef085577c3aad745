#include "cameras/setup/PendingSetup.h"

#include <map>

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/setup/DeviceSetup.h"
#include "core/Reports.h"

namespace IPSecurity {
namespace {

struct Running {
    AsyncEvent done;
    std::shared_ptr<ONVIFDevice> d;
};

std::map<QUuid, std::shared_ptr<Running>>& RunningSetups() {
    static std::map<QUuid, std::shared_ptr<Running>> running;
    return running;
}

/// Each set-up sends a burst of requests; a wall full of imported cameras should not send them all at once.
AsyncLock& OneAtATime() {
    static AsyncLock lock;
    return lock;
}

constexpr std::chrono::milliseconds kForever(std::numeric_limits<int>::max());

Task<std::shared_ptr<ONVIFDevice>> RunAsync(std::shared_ptr<NVTInfo> ni, StatusSetter status, CancelToken cancel) {
    const auto guard = co_await OneAtATime().LockAsync();
    if (!ni->bONVIFInfoPending || cancel.IsCancelled())
        co_return ni->bONVIFInfoPending ? std::shared_ptr<ONVIFDevice>() : ni->onvifDevice;

    Completion<std::shared_ptr<ONVIFDevice>> result;
    const auto finished = [result](std::shared_ptr<ONVIFDevice> d, const std::any&) { result.Set(std::move(d)); };
    co_await RetrieveIPSecurityDeviceInfoAsync(ni->sAddress, ni->sUserName, ni->sPassword, finished, cancel, status, {},
                                               true);
    if (!result.IsSet()) co_return std::shared_ptr<ONVIFDevice>();
    const auto d = co_await result.WaitAsync();
    // Another set-up would only be refused again; the user has to change the credentials first.
    if (d && IsCredentialsRefusal(*d)) CredentialRefusals::Note(*ni, d->sError);
    if (d && d->sError.isEmpty() && !co_await StorePendingSetupAsync(ni, d)) co_return std::shared_ptr<ONVIFDevice>();
    co_return d;
}

}  // namespace

Task<std::shared_ptr<ONVIFDevice>> CompletePendingSetupAsync(std::shared_ptr<NVTInfo> ni, StatusSetter status,
                                                             CancelToken cancel) {
    auto& running = RunningSetups();
    for (auto it = running.find(ni->gID); it != running.end(); it = running.find(ni->gID)) {
        const auto joined = it->second;
        co_await joined->done.WaitAsync(kForever, cancel);
        if (cancel.IsCancelled()) co_return std::shared_ptr<ONVIFDevice>();
        // Without a result the one who began it has gone; this one still wants the camera.
        if (joined->d) co_return joined->d;
    }

    const auto run = std::make_shared<Running>();
    running.emplace(ni->gID, run);
    try {
        run->d = co_await RunAsync(ni, std::move(status), cancel);
    } catch (const std::exception& ex) {
        Utility::LogOrReport("Exception from CompletePendingSetupAsync():", ex);
    }
    running.erase(ni->gID);
    run->done.Set();
    co_return run->d;
}

Task<bool> StorePendingSetupAsync(std::shared_ptr<NVTInfo> ni, std::shared_ptr<ONVIFDevice> d) {
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    if (!dictDevice->Contains(ni->gID)) co_return false;  // deleted while it was being set up

    ni->onvifDevice = std::move(d);
    ni->bONVIFInfoPending = false;
    dictDevice->Set(ni);
    co_await IPCameraUtility::SaveDictDeviceAsync(dictDevice);
    co_return true;
}

}  // namespace IPSecurity
