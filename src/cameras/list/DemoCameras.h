#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include "platform/Task.h"

namespace IPCameraUtility {

/// A demo camera as the maker's web server lists it.
struct tblDeviceDemoV3 {
    int RecordID = 0;
    QString Name;
    QString Type;  ///< The name of an `NVTType`.
    QString Address;
    QString SnapshotURL;
    QString UserName;
    QString Password;
    QString Make;
    QString Model;
    QString Email;
    QString DeletePassword;
    bool Active = false;
    bool StartScreenDefault = false;
    bool Online = false;
    QString TransportProtocol;  ///< The name of an `onvif::TransportProtocol`.
};

/// Throws an `Error` of the kind `InvalidData` when `json` is no object or a value does not fit its member.
void from_json(const nlohmann::ordered_json& json, tblDeviceDemoV3& demo);

/// The body, whatever the status, of the server's list of demo cameras called `sList` ("initial" or "list"): a JSON
/// array of `tblDeviceDemoV3`. It holds passwords. Throws when no server is set or the request fails.
Task<QByteArray> FetchDemoDeviceListAsync(QString sList);

/// At the first start, fills the empty camera list with the server's demo cameras. Does nothing when there is a list
/// or no server is set. Failures are shown or reported, not thrown.
Task<> InitializeDeviceDictionaryAsync();

}  // namespace IPCameraUtility
