#pragma once

// The two media profiles that Kestrove makes on a camera, one for H.264 and one for JPEG, to suit the window.

#include <QDateTime>

#include "cameras/setup/SetupStatus.h"
#include "onvif/schema/Forward.h"

namespace IPSecurity {

/// Token and name of the two profiles. Every first contact with a device appends the window's size, as in
/// "IH1366x728", so that each size has its own pair.
inline QString sKestroveProfileTokenH264 = QStringLiteral("IH");
inline QString sKestroveProfileTokenJPEG = QStringLiteral("IJ");

/// Makes the profile `sToken` anew from the device's configurations, and deletes it again when the device does not
/// show it afterwards. When the caller goes, a half-built profile stays until the next set-up. Never throws.
Task<> ConfigureProfile(StatusSetter StatusPropertySetter, CancelToken bCallerDisposed, std::shared_ptr<ONVIFDevice> d,
                        QString sUserName, QString sPassword, QString sToken, onvif::VideoEncoding ve,
                        QDateTime dtONVIFDevicetime);

/// Deletes the profile, if the device has it. Never throws.
Task<> DeleteProfile(StatusSetter StatusPropertySetter, QString sMediaServiceXAddr, QString sUserName,
                     QString sPassword, QString sToken, QDateTime dtONVIFDevicetime);

}  // namespace IPSecurity
