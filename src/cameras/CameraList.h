#pragma once

#include <memory>

#include "cameras/DeviceDictionary.h"
#include "platform/Task.h"

/// The user's cameras: one list for the process, used on the UI thread. Nothing here throws.
namespace IPCameraUtility {

/// The list, loaded at first use from its file, else from the backup, else empty. Every call gives the same object;
/// change it and its records in place, then save it.
Task<std::shared_ptr<DeviceDictionary>> GetDeviceDictionary();

/// Empties the list and lets the next `GetDeviceDictionary` load it from its file again, as a new process would. Not
/// while a save is under way.
void ForgetDeviceDictionary();

/// Makes the contents of `dictDevice` the list, at once, and writes the list's file. What another running instance
/// has added, deleted or changed meanwhile stays in the file. Quitting waits for the save.
Task<> SaveDictDeviceAsync(std::shared_ptr<DeviceDictionary> dictDevice);
/// The same, giving why the file could not be written, or a null text.
Task<QString> TrySaveDictDeviceAsync(std::shared_ptr<DeviceDictionary> dictDevice);

}  // namespace IPCameraUtility
