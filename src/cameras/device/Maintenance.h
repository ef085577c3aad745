#pragma once

// Commands to a camera's device service. Each asks for the device's clock first, and none throws.

#include <memory>

#include <QString>

#include "onvif/schema/Forward.h"
#include "platform/Task.h"

class NVTInfo;

namespace IPCameraUtility {

/// A text for the user: the device's own message, or that the reboot failed.
Task<QString> RebootAsync(std::shared_ptr<NVTInfo> ni);

/// Whether the device acknowledged the reset.
Task<bool> SetSystemFactoryDefaultAsync(std::shared_ptr<NVTInfo> ni, onvif::FactoryDefaultType fdt);

/// The log's text, or a text that says why there is none.
Task<QString> GetSystemLogAsync(std::shared_ptr<NVTInfo> ni, onvif::SystemLogType slt);

}  // namespace IPCameraUtility
