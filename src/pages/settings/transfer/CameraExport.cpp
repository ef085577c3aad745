/*
 * Copies the camera list into a selection panel, lets the user drop rows, and writes the cameras
 * that remain to a file. The rows are copies for display, tied to the real cameras by their ids;
 * on export the list is fetched again and each id looked up, so the file gets the current records.
 */
#include "pages/settings/transfer/CameraExport.h"

#include "cameras/CameraList.h"
#include "cameras/list/Import.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "platform/FileSystem.h"

QVariantList CameraExport::Rows() const {
    QVariantList rows;
    for (const auto& device : _listDevices) rows << QVariantMap{{"sName", device.sName}, {"sType", device.sType}};
    return rows;
}

void CameraExport::btExport_Click() {
    Detach(FillAsync());
}

Task<> CameraExport::FillAsync() {
    const auto self = shared_from_this();
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    // Cleared after the wait, with no further wait before the refill, so two clicks whose waits
    // overlap do not list the cameras twice.
    _listDevices.clear();
    for (const auto& ni : *dictDevice) _listDevices.push_back({ni->sName, ToString(ni->mvtTye), ni->gID});
    emit listDevicesChanged();
    Set(_bShowDeviceSelection, true);
}

void CameraExport::btDelete_Click(int index) {
    if (index < 0 || index >= std::ssize(_listDevices)) return;
    _listDevices.erase(_listDevices.begin() + index);
    emit listDevicesChanged();
}

void CameraExport::buttonDeviceSelectionOK_Click() {
    Set(_bShowDeviceSelection, false);
    RunCommand(ExportAsync(), "Exception from buttonDeviceSelectionOK_Click():");
}

Task<> CameraExport::ExportAsync() {
    const auto self = shared_from_this();
    const auto dictDevice = co_await IPCameraUtility::GetDeviceDictionary();
    DeviceDictionary::Records cameras;
    for (const auto& device : _listDevices) {
        cameras.push_back(dictDevice->Find(device.guid));
        // One camera deleted while the panel was open stops the whole export, before a file name
        // is even asked for.
        if (!cameras.back()) throw Error(ErrorKind::NotFound, device.sName + " is no longer in the device list.");
    }
    if (cameras.empty()) co_return Utility::ShowMessageAsync("No devices have been selected.");

    // Built before the picker opens, so the file holds the cameras as they were on OK, however
    // long the user takes to choose a name.
    const QByteArray content = IPCameraUtility::ExportCameras(cameras);
    const QString sPath = co_await Utility::PickAsync(
        {.kind = PickerRequest::Kind::SaveFile,
         .sTypeName = "Kestrove configuration",
         .extensions = {".config5"},
         .sSuggestedName = "Kestrove " + QDateTime::currentDateTime().toString("yyyy-MM-dd HHmmss") + ".config5"});
    if (sPath.isEmpty()) co_return;

    // Private, because inverted bytes only keep the passwords from a casual glance.
    const PendingWork pending;
    // The lambda refers to sPath and content by reference; both live in the coroutine's frame,
    // which co_await keeps until the worker is done. The pending object above spans the write in
    // the same way.
    co_await RunOnWorker([&] { FileSystem::ReplaceFile(sPath, content, FileSystem::Access::Private); });
}
