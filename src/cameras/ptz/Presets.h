#pragma once

// A camera's PTZ presets. `sPTZXAddr` is the device model's `sPTZServiceXAddr()`, `sDeviceXAddr` its `sDeviceXAddr()`
// and `dtONVIFDevicetime` the device's current time. A command is true when the camera confirmed it. Nothing here
// throws.

#include <vector>

#include "onvif/schema/PTZ.h"
#include "platform/Task.h"

namespace IPSecurity {

/// None also when the camera does not answer.
Task<std::vector<onvif::PTZPreset>> GetPresetsAsync(QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                                                    QString sPTZXAddr, QString sDeviceXAddr, QString sProfileToken);

/// The same as `GetPresetsAsync`.
Task<std::vector<onvif::PTZPreset>> GetProfilePTZConfiguration(QString sPTZXAddr, QString sDeviceXAddr,
                                                               QString sUserName, QString sPassword,
                                                               QDateTime dtONVIFDevicetime, QString sProfileToken);

/// Stores the current position: in a new preset when `sPresetToken` is null, else over that one.
Task<bool> SetPresetAsync(QString sPTZXAddr, QString sDeviceXAddr, QString sUserName, QString sPassword,
                          QDateTime dtONVIFDevicetime, QString sProfileToken, QString sPresetUniqueName,
                          QString sPresetToken);

Task<bool> RemovePresetAsync(QString sPTZXAddr, QString sDeviceXAddr, QString sUserName, QString sPassword,
                             QDateTime dtONVIFDevicetime, QString sProfileToken, QString sPresetToken);

Task<bool> GotoPresetAsync(QString sPTZXAddr, QString sDeviceXAddr, QString sUserName, QString sPassword,
                           QDateTime dtONVIFDevicetime, QString sProfileToken, QString sPresetToken);

}  // namespace IPSecurity
