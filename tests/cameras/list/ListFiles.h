#pragma once

// What the tests of the camera list share.

#include "cameras/CameraList.h"
#include "cameras/list/CameraListFile.h"
#include "platform/Async.h"
#include "platform/FileSystem.h"
#include "support/FreshStart.h"
#include "support/Wait.h"

inline QString DataFile() {
    return CameraListFile::PathOf("DictDevice.data");
}

inline QString BackupFile() {
    return CameraListFile::PathOf("DictDevice.bak");
}

inline std::shared_ptr<NVTInfo> MakeCamera(const QString& sName) {
    return std::make_shared<NVTInfo>(sName, "Acme", "X1", "10.0.0.1", "admin", "pw-of-" + sName);
}

/// "a b c"
inline QString NamesOf(const DeviceDictionary& cameras) {
    QStringList names;
    for (const auto& camera : cameras) names << camera->sName;
    return names.join(' ');
}

inline DeviceDictionary CamerasIn(const QString& sPath) {
    return CameraListFile::Parse(FileSystem::ReadFile(sPath)).cameras;
}

inline std::shared_ptr<DeviceDictionary> TheList() {
    return Await(IPCameraUtility::GetDeviceDictionary());
}

/// Saves the list and waits for its backup.
inline void SaveTheList() {
    Await(IPCameraUtility::SaveDictDeviceAsync(TheList()));
    Await(PendingWork::AllDoneAsync());
}

/// Adds a camera for each of the blank-separated names.
inline DeviceDictionary& AddCameras(DeviceDictionary& cameras, const QString& sNames) {
    for (const QString& sName : sNames.split(' ')) cameras.Set(MakeCamera(sName));
    return cameras;
}

/// Leaves a data file with these cameras, as an earlier run would.
inline void StoreCameras(const QString& sNames) {
    DeviceDictionary cameras;
    CameraListFile::Save({}, CameraListFile::Capture(AddCameras(cameras, sNames)));
}

/// A process loads its list once, so the next test of a program that runs in one process would see this one's.
inline const bool kCameraListForgottenAfterEachTest = (FreshStart::AtTestEnd([] {
                                                           Await(PendingWork::AllDoneAsync());  // saves and backups
                                                           IPCameraUtility::ForgetDeviceDictionary();
                                                       }),
                                                       true);
