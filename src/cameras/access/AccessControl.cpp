#include "cameras/access/AccessControl.h"

#include "cameras/device/Clients.h"
#include "core/Reports.h"
#include "onvif/clients/DoorControlPortClient.h"
#include "onvif/clients/PACSPortClient.h"
#include "platform/Async.h"

namespace IPSecurity {
namespace {

using Doors = onvif::DoorControlPortClient;
using AccessPoints = onvif::PACSPortClient;

constexpr int kListLimit = 100;
constexpr auto kListOperation = "TestAccessControlAsync";

struct Controller {
    std::shared_ptr<ONVIFDevice> od;
    QString sUserName;
    QString sPassword;
    QDateTime dtNow;

    /// Nothing, and an error report that names `sOperation`, without a device model.
    template <typename Client>
    std::optional<Client> Connect(const QString& sOperation) const {
        try {
            const auto d = RequireDevice(od);
            const auto sAddress =
                std::is_same_v<Client, Doors> ? d->sDoorControlServiceXAddr() : d->sAccessControlServiceXAddr();
            return Client(sAddress, sUserName, sPassword, dtNow);
        } catch (const std::exception& ex) {
            Utility::LogMessageJsonExAsynch("Exception from " + sOperation + "():", ex);
            return std::nullopt;
        }
    }
};

template <typename Client, typename Answer, typename... Parameters, typename... Arguments>
Task<Answer> ReadAsync(Controller controller, QString sOperation, Task<Answer> (Client::*request)(Parameters...) const,
                       Arguments... arguments) {
    const auto client = controller.Connect<Client>(sOperation);
    if (!client) co_return std::nullopt;
    co_return co_await (*client.*request)(arguments...);
}

template <typename Answer, typename Item>
Task<std::optional<std::vector<Item>>> ListOfAsync(std::vector<Item> Answer::* list,
                                                   Task<onvif::Nullable<Answer>> request) {
    const auto answer = co_await request;
    if (!answer) co_return std::nullopt;
    co_return *answer.*list;
}

/// Sends the requests one after the other, whatever becomes of each.
template <typename Client>
Task<> SendAsync(Controller controller, QString sOperation, QString sToken,
                 std::vector<Task<bool> (Client::*)(const QString&) const> requests) {
    const PendingWork commandPending;
    const auto client = controller.Connect<Client>(sOperation);
    if (!client) co_return;
    for (const auto request : requests) co_await (*client.*request)(sToken);
}

}  // namespace

Task<std::optional<std::vector<onvif::DoorInfo>>> GetDoorInfoListAsync(std::shared_ptr<ONVIFDevice> od,
                                                                       QString sUserName, QString sPassword,
                                                                       QDateTime dtONVIFDevicetime) {
    return ListOfAsync(&onvif::GetDoorInfoListResponse::DoorInfo,
                       ReadAsync({od, sUserName, sPassword, dtONVIFDevicetime}, kListOperation,
                                 &Doors::GetDoorInfoListAsync, kListLimit, QString()));
}

Task<std::optional<std::vector<onvif::AccessPointInfo>>> GetAccessPointInfoListAsync(std::shared_ptr<ONVIFDevice> od,
                                                                                     QString sUserName,
                                                                                     QString sPassword,
                                                                                     QDateTime dtONVIFDevicetime) {
    return ListOfAsync(&onvif::GetAccessPointInfoListResponse::AccessPointInfo,
                       ReadAsync({od, sUserName, sPassword, dtONVIFDevicetime}, kListOperation,
                                 &AccessPoints::GetAccessPointInfoListAsync, kListLimit, QString()));
}

Task<std::optional<std::vector<onvif::AccessPointInfo>>> GetAccessPointInfoAsync(std::vector<QString> asTokens,
                                                                                 std::shared_ptr<ONVIFDevice> od,
                                                                                 QString sUserName, QString sPassword,
                                                                                 QDateTime dtONVIFDevicetime) {
    return ListOfAsync(&onvif::GetAccessPointInfoResponse::AccessPointInfo,
                       ReadAsync({od, sUserName, sPassword, dtONVIFDevicetime}, kListOperation,
                                 &AccessPoints::GetAccessPointInfoAsync, asTokens));
}

Task<onvif::Nullable<onvif::DoorState>> GetDoorStateAsync(QString sToken, std::shared_ptr<ONVIFDevice> od,
                                                          QString sUserName, QString sPassword,
                                                          QDateTime dtONVIFDevicetime) {
    return ReadAsync({od, sUserName, sPassword, dtONVIFDevicetime}, "GetDoorStateAsync", &Doors::GetDoorStateAsync,
                     sToken);
}

Task<onvif::Nullable<onvif::AccessPointState>> GetAccessPointStateAsync(QString sToken, std::shared_ptr<ONVIFDevice> od,
                                                                        QString sUserName, QString sPassword,
                                                                        QDateTime dtONVIFDevicetime) {
    return ReadAsync({od, sUserName, sPassword, dtONVIFDevicetime}, "GetAccessPointStateAsync",
                     &AccessPoints::GetAccessPointStateAsync, sToken);
}

Task<> LockDoorAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                     QDateTime dtONVIFDevicetime) {
    return SendAsync<Doors>({od, sUserName, sPassword, dtONVIFDevicetime}, "LockDoorAsync", sToken,
                            {&Doors::LockDoorAsync});
}

Task<> UnlockDoorAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                       QDateTime dtONVIFDevicetime) {
    return SendAsync<Doors>({od, sUserName, sPassword, dtONVIFDevicetime}, "UnlockDoorAsync", sToken,
                            {&Doors::UnlockDoorAsync});
}

Task<> LockDownDoorAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                         QDateTime dtONVIFDevicetime) {
    return SendAsync<Doors>({od, sUserName, sPassword, dtONVIFDevicetime}, "LockDownDoorAsync", sToken,
                            {&Doors::LockOpenReleaseDoorAsync, &Doors::LockDownDoorAsync});
}

Task<> LockDownReleaseDoorAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                                QDateTime dtONVIFDevicetime) {
    return SendAsync<Doors>({od, sUserName, sPassword, dtONVIFDevicetime}, "LockDownReleaseDoorAsync", sToken,
                            {&Doors::LockDownReleaseDoorAsync});
}

Task<> LockOpenDoorAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                         QDateTime dtONVIFDevicetime) {
    return SendAsync<Doors>({od, sUserName, sPassword, dtONVIFDevicetime}, "LockOpenDoorAsync", sToken,
                            {&Doors::LockDownReleaseDoorAsync, &Doors::LockOpenDoorAsync});
}

Task<> LockOpenReleaseDoorAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                                QDateTime dtONVIFDevicetime) {
    return SendAsync<Doors>({od, sUserName, sPassword, dtONVIFDevicetime}, "LockOpenReleaseDoorAsync", sToken,
                            {&Doors::LockOpenReleaseDoorAsync});
}

Task<> EnableAccessPointAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                              QDateTime dtONVIFDevicetime) {
    return SendAsync<AccessPoints>({od, sUserName, sPassword, dtONVIFDevicetime}, "EnableAccessPoint", sToken,
                                   {&AccessPoints::EnableAccessPointAsync});
}

Task<> DisableAccessPointAsync(QString sToken, std::shared_ptr<ONVIFDevice> od, QString sUserName, QString sPassword,
                               QDateTime dtONVIFDevicetime) {
    return SendAsync<AccessPoints>({od, sUserName, sPassword, dtONVIFDevicetime}, "DisableAccessPointAsync", sToken,
                                   {&AccessPoints::DisableAccessPointAsync});
}

}  // namespace IPSecurity
