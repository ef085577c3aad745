#pragma once

// For tests that link kestrove::cameras.

#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/setup/DeviceSetup.h"
#include "support/SimulatedDevice.h"
#include "support/Wait.h"

/// The record of a simulated device as it is after the user has added it. The set-up is the short one, which changes
/// nothing on the device, and its requests are forgotten unless `bKeepRequests`.
inline std::shared_ptr<NVTInfo> SetUpCamera(SimulatedDevice& device, const QString& sName = "Camera",
                                            bool bKeepRequests = false) {
    const auto camera = std::make_shared<NVTInfo>(sName, "Acme", "X100", device.Address(), SimulatedDevice::kUser,
                                                  SimulatedDevice::kPassword);
    camera->mvtTye = NVTType::ONVIF;
    const auto keep = [camera](std::shared_ptr<ONVIFDevice> d, const std::any&) { camera->onvifDevice = std::move(d); };
    Await(IPSecurity::RetrieveIPSecurityDeviceInfoAsync(camera->sAddress, camera->sUserName, camera->sPassword, keep,
                                                        {}, {}, {}, true));
    if (const auto sError = camera->onvifDevice->sError; !sError.isEmpty()) throw Error(ErrorKind::Other, sError);
    if (!bKeepRequests) device.ClearRequests();
    return camera;
}
