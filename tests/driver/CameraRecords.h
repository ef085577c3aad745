#pragma once

// Cameras for the app under test to find in its list.

#include <QUrl>

#include "cameras/CameraList.h"
#include "platform/Async.h"
#include "support/FreshStart.h"
#include "support/Wait.h"

/// A camera that is given by its stream's address.
inline std::shared_ptr<NVTInfo> StreamCamera(const QString& sName, NVTType type, const QUrl& stream) {
    const auto camera = std::make_shared<NVTInfo>(sName, "Acme", "X1", stream.toString(), "", "");
    camera->mvtTye = type;
    camera->transportProtocol = onvif::TransportProtocol::RTSP;
    return camera;
}

/// Makes these cameras the list, in the file too.
inline void ListCameras(const DeviceDictionary::Records& cameras) {
    const auto list = std::make_shared<DeviceDictionary>();
    for (const auto& camera : cameras) list->Set(camera);
    Await(IPCameraUtility::SaveDictDeviceAsync(list));
}

/// A process loads its list of cameras once, so the next test of a program that runs in one process would see this
/// one's, and not the file that it leaves.
inline const bool kCameraListEmptiedAfterEachTest = (FreshStart::AtTestEnd([] {
                                                         Await(PendingWork::AllDoneAsync());  // saves and backups
                                                         IPCameraUtility::ForgetDeviceDictionary();
                                                     }),
                                                     true);
