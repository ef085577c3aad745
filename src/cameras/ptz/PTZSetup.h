#pragma once

// Preparing a media profile for pan, tilt and zoom. `dtONVIFDevicetime` is the device's current time.

#include <QDateTime>

#include "cameras/setup/SetupStatus.h"
#include "onvif/schema/Forward.h"
#include "onvif/schema/Nullable.h"

class NVTInfo;

namespace IPSecurity {

/// Gives the profile the device's first PTZ configuration unless it has one, and tells the outcome only through the
/// status line. The device model stays as it is. Does nothing without a profile. Never throws and need not be awaited.
Task<> SetupPTZ(std::shared_ptr<NVTInfo> ni, CancelToken bCallerDisposed, StatusSetter StatusPropertySetter,
                QDateTime dtONVIFDevicetime, onvif::Nullable<onvif::Profile> profile);

/// True once the request has ended, whatever the answer: only reading the profile again shows whether it took effect.
Task<bool> AddPTZConfigurationAsync(QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                                    QString sMediaXAddr, QString sProfileToken, QString sPTZConfigurationToken);

/// The options of the profile's PTZ configuration, for the moves of "cameras/ptz/PTZMoves.h". Absent when the camera
/// has or tells none. Throws without a device model.
Task<onvif::Nullable<onvif::PTZConfigurationOptions>> GetPTZConfigurationOptions(std::shared_ptr<NVTInfo> ni,
                                                                                 QString sProfileToken,
                                                                                 QDateTime dtONVIFDevicetime);

}  // namespace IPSecurity
