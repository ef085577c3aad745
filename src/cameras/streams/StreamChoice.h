#pragma once

// Which stream of a camera of any kind is played. An empty address means that there is none; nothing here throws.
// `iPixelCount` is the wanted width times height.

#include <memory>

#include <QString>

#include "onvif/schema/Forward.h"
#include "onvif/schema/Nullable.h"
#include "platform/Task.h"

class NVTInfo;
class ONVIFDevice;

namespace IPCameraUtility {

/// The token of the first H.264 or H.265 profile closest to the wanted size; null when there is none.
QString GetOptimalH26XProfileToken(const std::shared_ptr<ONVIFDevice>& od, int iPixelCount);

/// The first JPEG profile of the Media service closest to the wanted size.
onvif::Nullable<onvif::Profile> GetOptimalJPEGProfile(const std::shared_ptr<ONVIFDevice>& od, int iPixelCount);

/// The H.264 or H.265 stream closest to the wanted size.
Task<QString> GetH26XURL(std::shared_ptr<NVTInfo> nvtInfo, int iPixelCount);

Task<QString> GetH264URL(std::shared_ptr<NVTInfo> nvtInfo);

/// The stream that the set-up chose for the single-camera view.
Task<QString> GetSingleViewURL(std::shared_ptr<NVTInfo> nvtInfo);

/// The stream of JPEG pictures. An ONVIF camera keeps the profile once chosen, whatever size is wanted later.
Task<QString> GetJPEGURL(std::shared_ptr<NVTInfo> nvtInfo, int iPixelCount);

}  // namespace IPCameraUtility
