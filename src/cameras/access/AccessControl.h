#pragma once

// The doors and access points of an access-control device. `dtONVIFDevicetime` is the device's current time.
// Nothing here throws: a read that fails gives nothing, and only the state read afterwards shows whether a command
// took effect. Quitting waits for a command under way.

#include <memory>
#include <optional>
#include <vector>

#include "onvif/schema/AccessControl.h"
#include "platform/Task.h"

class ONVIFDevice;

namespace IPSecurity {

/// The first 100 doors.
Task<std::optional<std::vector<onvif::DoorInfo>>> GetDoorInfoListAsync(std::shared_ptr<ONVIFDevice> od,
                                                                       QString sUserName, QString sPassword,
                                                                       QDateTime dtONVIFDevicetime);

/// The first 100 access points.
Task<std::optional<std::vector<onvif::AccessPointInfo>>> GetAccessPointInfoListAsync(std::shared_ptr<ONVIFDevice> od,
                                                                                     QString sUserName,
                                                                                     QString sPassword,
                                                                                     QDateTime dtONVIFDevicetime);

Task<std::optional<std::vector<onvif::AccessPointInfo>>> GetAccessPointInfoAsync(std::vector<QString> asTokens,
                                                                                 std::shared_ptr<ONVIFDevice> od,
                                                                                 QString sUserName, QString sPassword,
                                                                                 QDateTime dtONVIFDevicetime);

Task<onvif::Nullable<onvif::DoorState>> GetDoorStateAsync(QString sToken, std::shared_ptr<ONVIFDevice> od,
                                                          QString sUserName, QString sPassword,
                                                          QDateTime dtONVIFDevicetime);

Task<onvif::Nullable<onvif::AccessPointState>> GetAccessPointStateAsync(QString sToken, std::shared_ptr<ONVIFDevice> od,
                                                                        QString sUserName, QString sPassword,
                                                                        QDateTime dtONVIFDevicetime);

/// A command to the door or access point `sToken`.
using AccessCommand = Task<>(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                             QDateTime dtONVIFDevicetime);

AccessCommand LockDoorAsync;
AccessCommand UnlockDoorAsync;
/// Releases a lock-open first.
AccessCommand LockDownDoorAsync;
AccessCommand LockDownReleaseDoorAsync;
/// Releases a lock-down first.
AccessCommand LockOpenDoorAsync;
AccessCommand LockOpenReleaseDoorAsync;
AccessCommand EnableAccessPointAsync;
AccessCommand DisableAccessPointAsync;

}  // namespace IPSecurity
