#pragma once

#include <QUuid>

#include "cameras/NVTInfo.h"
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
    /// What had been entered and chosen but not saved when the page was left for a page that leads back to it.
    std::shared_ptr<const NVTInfo> unsaved = {};
    QString sUnsavedProfileToken = {};
};
