#pragma once

// Moving a camera's PTZ head. A change of 1 is a whole view; positive is to the right and up. A ratio above 1 zooms
// in. `dtONVIFDevicetime` is the device's current time, and the options are those of `GetPTZConfigurationOptions`.
//
// A head that offers no continuous moves gets a relative one. A continuous move always ends in Stop, whatever became
// of its request, and quitting waits for that. The tasks never throw and need not be awaited.

#include <memory>

#include "core/AtomicBool.h"
#include "onvif/schema/PTZ.h"
#include "platform/Task.h"

class NVTInfo;

namespace IPSecurity {

/// Pans and tilts for one second.
Task<> MovePanTilt(std::shared_ptr<NVTInfo> ni, QString sProfileToken, double dHorizontalChange, double dVerticalChange,
                   QDateTime dtONVIFDevicetime,
                   onvif::Nullable<onvif::PTZConfigurationOptions> ptzConfigurationOptions);

/// Zooms for one second.
Task<> DoZoom(std::shared_ptr<NVTInfo> ni, QString sProfileToken, double dRatio, QDateTime dtONVIFDevicetime,
              onvif::Nullable<onvif::PTZConfigurationOptions> ptzConfigurationOptions);

/// Moves while `bPTZActive` is set, for a quarter of a second at least and a minute at most. Its owner clears the flag
/// when the control is released and when it goes away itself.
Task<> DoContinuousPTZ(std::shared_ptr<NVTInfo> ni, QString sProfileToken, double dHorizontalChange,
                       double dVerticalChange, double dZoomRatio, QDateTime dtONVIFDevicetime,
                       onvif::Nullable<onvif::PTZConfigurationOptions> ptzConfigurationOptions,
                       std::shared_ptr<const AtomicBool> bPTZActive);

/// Zooms out to the wide end.
Task<> ResetZoom(std::shared_ptr<NVTInfo> ni, QString sProfileToken, QDateTime dtONVIFDevicetime);

}  // namespace IPSecurity
