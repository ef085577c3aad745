#pragma once

#include "cameras/CameraList.h"
#include "platform/Error.h"

/// The camera that a page's parameter names. Throws when the list has none of that identifier.
inline Task<std::shared_ptr<NVTInfo>> GetListedCameraAsync(QString sGID) {
    auto ni = (co_await IPCameraUtility::GetDeviceDictionary())->Find(QUuid::fromString(sGID));
    if (!ni) throw Error(ErrorKind::InvalidArgument, "The camera is not in the list.");
    co_return ni;
}
