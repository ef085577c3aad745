#pragma once

#include <QUuid>

#include "cameras/NVTType.h"
#include "cameras/discovery/DiscoveredDevice.h"
#include "cameras/list/DemoCameras.h"

/// What `PageId::AddEditDevice` is opened with.
struct AddEditParameters {
    enum class Mode { Discover, Demo, Add, Edit };

    Mode mode = Mode::Add;
    NVTType nvttype = NVTType::ONVIF;
    DiscoveredDevice dd = {};                      ///< The device found, in the mode `Discover`.
    IPCameraUtility::tblDeviceDemoV3 ddDemo = {};  ///< The camera chosen, in the mode `Demo`.
    QUuid guid = {};                               ///< The camera's `gID`, in the mode `Edit`.
};
