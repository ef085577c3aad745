#include "cameras/device/Maintenance.h"

#include "cameras/device/Clients.h"
#include "cameras/device/DeviceTime.h"
#include "core/Log.h"
#include "onvif/clients/DeviceClient.h"

namespace IPCameraUtility {
namespace {

Task<onvif::DeviceClient> DeviceClientAsync(std::shared_ptr<NVTInfo> ni) {
    RequireDevice(ni);
    const auto dtDevice = co_await IPSecurity::GetSystemUTCDateTimeOrCurrentDateTimeAsync(ni->sAddress);
    co_return MakeClient<onvif::DeviceClient>(ni, &ONVIFDevice::sDeviceXAddr, dtDevice);
}

}  // namespace

Task<QString> RebootAsync(std::shared_ptr<NVTInfo> ni) {
    try {
        const auto client = co_await DeviceClientAsync(ni);
        if (const auto sMessage = co_await client.SystemRebootAsync(); !sMessage.isNull()) co_return sMessage;
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
    co_return "Rebooting the ONVIF device appears to have failed.";
}

Task<bool> SetSystemFactoryDefaultAsync(std::shared_ptr<NVTInfo> ni, onvif::FactoryDefaultType fdt) {
    try {
        const auto client = co_await DeviceClientAsync(ni);
        co_return co_await client.SetSystemFactoryDefaultAsync(fdt);
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
        co_return false;
    }
}

Task<QString> GetSystemLogAsync(std::shared_ptr<NVTInfo> ni, onvif::SystemLogType slt) {
    try {
        const auto client = co_await DeviceClientAsync(ni);
        const auto log = co_await client.GetSystemLogAsync(slt);
        if (log && !log->String.isNull()) co_return log->String;
        co_return "Unable to retrieve the log.  The device may not support the ONVIF access log retrieval command, or "
                  "the credential does not have sufficient privileges to get the log.";
    } catch (const std::exception& ex) {
        co_return "Retrieving log failed with error: " + MessageOf(ex);
    }
}

}  // namespace IPCameraUtility
