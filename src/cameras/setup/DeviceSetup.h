#pragma once

#include "cameras/setup/SetupStatus.h"

class ONVIFDevice;

namespace IPSecurity {

/// Part of the `sError` of a device that said nothing at all.
inline constexpr QLatin1String kContactTimedOut("The request timed out.");
/// Begins the `sError` of an address at which nothing can be asked, followed by what is wrong with it. Nothing is
/// sent then.
inline constexpr QLatin1String kBadAddress("The format of the address seems to be wrong.  Error: ");

/// The `sError` of a device that refused the credentials of every request: the camera refused the user name or
/// password.
QString CredentialsRefusedText();
/// Whether the set-up ended because the device refused the credentials.
bool IsCredentialsRefusal(const ONVIFDevice& d);

/// The first contact with the ONVIF device at `sAddress` (host, optionally with port): reads its clock, identity and
/// services into a new device model and, unless it is an access-control device, goes on with `SetUpNVT`.
///
/// The callback comes once, at the end, unless the caller has gone by then. The task ends after it, never throws and
/// need not be awaited. `bSlowONVIFRequests` leaves out the optional requests.
Task<> RetrieveIPSecurityDeviceInfoAsync(QString sAddress, QString sUserName, QString sPassword,
                                         ONVIFDeviceInfoCallback callbackONVIFDeviceInfoCallback,
                                         CancelToken bCallerDisposed, StatusSetter StatusPropertySetter,
                                         std::any oState, bool bSlowONVIFRequests);

}  // namespace IPSecurity
