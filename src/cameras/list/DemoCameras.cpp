#include "cameras/list/DemoCameras.h"

#include "cameras/CameraList.h"
#include "cameras/JsonMembers.h"
#include "cameras/list/CameraListFile.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "platform/Http.h"

namespace IPCameraUtility {
namespace {

onvif::TransportProtocol TransportNamed(const QString& sName) {
    using enum onvif::TransportProtocol;
    for (const auto transport : {UDP, TCP, RTSP, HTTP}) {
        if (onvif::ToString(transport) == sName) return transport;
    }
    throw Error(ErrorKind::InvalidData, "Unknown transport: " + sName);
}

std::shared_ptr<NVTInfo> MakeCamera(const tblDeviceDemoV3& demo) {
    const auto type = ParseNVTType(demo.Type);
    if (!type) throw Error(ErrorKind::InvalidData, "Unknown kind of camera: " + demo.Type);

    auto camera = std::make_shared<NVTInfo>();
    camera->mvtTye = *type;
    camera->sName = demo.Name;
    camera->sAddress = demo.Address;
    camera->sUserName = demo.UserName;
    camera->sPassword = demo.Password;
    camera->sUriSnapshot = demo.SnapshotURL;
    camera->transportProtocol = TransportNamed(demo.TransportProtocol);
    camera->bONVIFInfoPending = type == NVTType::ONVIF;
    return camera;
}

DeviceDictionary::Records ReadDemoCameras(const QByteArray& answer) {
    const Json array = ParseJson(answer);
    if (!array.is_array()) throw Error(ErrorKind::InvalidData, "The answer is not a list of cameras.");

    DeviceDictionary::Records cameras;
    for (const Json& element : array) {
        try {
            cameras.push_back(MakeCamera(element.get<tblDeviceDemoV3>()));
        } catch (const Error& ex) {
            Utility::LogMessageJsonExAsynch("Exception in initializing a demo device:", ex);
        }
    }
    return cameras;
}

void WarnOnceOfNoDemoCameras() {
    if (Utility::GetOrSetDefaultSettingValue(Settings::NO_DEMO_WARNED)) return;
    Utility::ShowMessageAsync(
        "Sorry, Kestrove was unable to retrieve the demo device information.  Kestrove's server may be down.  "
        "You could go ahead to add your own device.");
    Utility::LogMessageJsonAsync("Zero demo device.");
    Utility::SetSettingValue(Settings::NO_DEMO_WARNED, true);
}

Task<> AddDemoCamerasAsync(QByteArray answer) {
    try {
        const auto cameras = ReadDemoCameras(answer);
        if (cameras.empty()) co_return WarnOnceOfNoDemoCameras();

        // While the server was answering, the user or another call may have filled the list.
        const auto dictDevice = co_await GetDeviceDictionary();
        if (!dictDevice->empty()) co_return;
        for (const auto& camera : cameras) dictDevice->Set(camera);
        co_await SaveDictDeviceAsync(dictDevice);
    } catch (const std::exception& ex) {
        // Without the answer, which holds passwords.
        Utility::LogMessageJsonExAsynch("Exception in retrieving demo device list.", ex);
    }
}

}  // namespace

void from_json(const Json& json, tblDeviceDemoV3& demo) {
    const MemberReader member(json);
    member("RecordID", demo.RecordID);
    member("Name", demo.Name);
    member("Type", demo.Type);
    member("Address", demo.Address);
    member("SnapshotURL", demo.SnapshotURL);
    member("UserName", demo.UserName);
    member("Password", demo.Password);
    member("Make", demo.Make);
    member("Model", demo.Model);
    member("Email", demo.Email);
    member("DeletePassword", demo.DeletePassword);
    member("Active", demo.Active);
    member("StartScreenDefault", demo.StartScreenDefault);
    member("Online", demo.Online);
    member("TransportProtocol", demo.TransportProtocol);
}

Task<QByteArray> FetchDemoDeviceListAsync(QString sList) {
    const QString sURL = Utility::GetServerURL("/mobile/getdemodevicelist/" + sList);
    if (sURL.isEmpty()) throw Error(ErrorKind::InvalidArgument, "The address of Kestrove's server is not set.");

    const QByteArray passphrase = Utility::GetOrSetDefaultSettingValue(Settings::Passphrase).toUtf8();
    auto answer = co_await Http::SendAsync({
        .url = QUrl(sURL),
        .headers = {{"Accept", "application/json;odata=verbose"}, {"password", passphrase}},
    });
    co_return std::move(answer.body);
}

Task<> InitializeDeviceDictionaryAsync() {
    try {
        if (Utility::GetServerURL().isEmpty()) co_return;
        if (co_await Utility::DoesFileExistAsync(Folders::Local(), CameraListFile::sDeviceDictionaryFilePath))
            co_return;
        if (!(co_await GetDeviceDictionary())->empty()) co_return;  // the backup has the user's cameras

        const QByteArray answer = co_await FetchDemoDeviceListAsync("initial");
        if (!answer.isEmpty()) co_await AddDemoCamerasAsync(answer);
    } catch (const std::exception& ex) {
        if (KindOf(ex) == ErrorKind::NotFound) {
            Utility::ShowMessageAsync("Sorry, an error occurred.  Please report. Error: " + MessageOf(ex));
        } else {
            Utility::ShowMessageAsync(
                "Sorry, an error occurred in retrieving the demo device information. "
                "You could go ahead to add your own device.");
        }
        Utility::LogOrReport("Exception in InitializeDeviceDictionaryAsync():", ex);
    }
}

}  // namespace IPCameraUtility
