#pragma once

// Reading a camera's media profiles. `dtONVIFDevicetime` is the device's current time. Nothing here throws.

#include <vector>

#include "cameras/setup/SetupStatus.h"
#include "onvif/schema/Media.h"
#include "onvif/soap/ONVIFClient.h"

class NVTInfo;

namespace IPSecurity {

struct SetupContext;

/// Reads the Media 2 profiles, where there is that service, and the Media profiles into `d`. Only a good answer
/// replaces a list. The Media service gets a second try after three seconds. Nothing is asked after `cancel`, nor
/// after the device has refused the credentials, or they are held back: then the result is true. Nor is anything
/// asked again after the device has left a request without an answer for the time it was given, refused the
/// connection, or answered with no ONVIF behind the address.
/// Where a request got no ONVIF answer, `d->sUnanswered` says what it met instead; it is empty when the profiles were
/// read. Each request may take `timeout`.
Task<bool> RetrieveMediaProfiles(std::shared_ptr<ONVIFDevice> d, QString sUserName, QString sPassword,
                                 QDateTime dtONVIFDevicetime, StatusSetter StatusPropertySetter = {},
                                 CancelToken cancel = {},
                                 std::chrono::milliseconds timeout = onvif::ONVIFClient::kTimeout);
/// The same within a set-up, which hears of the refusals.
Task<bool> RetrieveMediaProfiles(SetupContext setup);

/// The profiles of the Media service; none on any failure.
Task<std::vector<onvif::Profile>> GetMediaProfilesAsync(std::shared_ptr<NVTInfo> ni, QDateTime dtONVIFDevicetime);

/// Asks for a key frame in the profile's stream. Whether the device acknowledged.
Task<bool> SetSynchronizationPointAsync(std::shared_ptr<NVTInfo> ni, QString sProfileToken,
                                        QDateTime dtONVIFDevicetime);

}  // namespace IPSecurity
