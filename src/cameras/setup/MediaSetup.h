#pragma once

#include <QDateTime>

#include "cameras/setup/SetupStatus.h"

namespace IPSecurity {

/// The second half of a camera's set-up. Completes `d`, whose services are known, with its profiles, configurations
/// and snapshot address, makes the app's own profiles and chooses the profiles for viewing. `bSlowONVIFRequests`
/// leaves out the configurations and the own profiles.
///
/// The callback comes once, at the end, unless the caller has gone by then. Never throws.
Task<> SetUpNVT(std::shared_ptr<ONVIFDevice> d, QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                bool bSlowONVIFRequests, ONVIFDeviceInfoCallback callbackONVIFDeviceInfoCallback,
                StatusSetter StatusPropertySetter, CancelToken bCallerDisposed, std::any oState);

}  // namespace IPSecurity
