#pragma once

#include <memory>

#include "cameras/setup/SetupStatus.h"

class NVTInfo;

namespace IPSecurity {

/// Completes the set-up of an ONVIF camera that was stored before it had been contacted (`bONVIFInfoPending`): the
/// device model goes into the camera's record and the camera list, and the flag is cleared. Set-ups run one at a
/// time in the process, and whoever asks for a camera whose set-up runs already waits for that one; when that one
/// ends without a result, because whoever started it has gone, the waiter runs its own.
///
/// Gives the device model, whose `sError` says why the camera is still pending; null when `cancel` came first, or
/// when the camera was deleted meanwhile. Never throws.
Task<std::shared_ptr<ONVIFDevice>> CompletePendingSetupAsync(std::shared_ptr<NVTInfo> ni, StatusSetter status,
                                                             CancelToken cancel);

/// Puts the device model of a successful set-up into the camera's record and saves the camera list, unless the
/// camera has been deleted meanwhile. False then.
Task<bool> StorePendingSetupAsync(std::shared_ptr<NVTInfo> ni, std::shared_ptr<ONVIFDevice> d);

}  // namespace IPSecurity
