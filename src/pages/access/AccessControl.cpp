#include "pages/access/AccessControl.h"

#include <array>

#include <QScopeGuard>

#include "cameras/NVTInfo.h"
#include "cameras/access/AccessControl.h"
#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Strings.h"

namespace {

constexpr auto kPollInterval = 3s;
/// Polls overlap, so that one slow answer does not freeze every row. A device that has stopped answering would
/// otherwise collect thousands of open connections.
constexpr int kMaxPollsUnderWay = 8;

struct CommandRow {
    IPSecurity::AccessCommand* operation;
    const char* sBusyText;
};

/// In the order of `AccessControl::Command`.
constexpr std::array<CommandRow, 8> kCommands{{
    {IPSecurity::LockDoorAsync, "Locking door "},
    {IPSecurity::UnlockDoorAsync, "Unlocking door "},
    {IPSecurity::LockDownDoorAsync, "Locking down door "},
    {IPSecurity::LockDownReleaseDoorAsync, "Releasing lock-down door "},
    {IPSecurity::LockOpenDoorAsync, "Locking open door "},
    {IPSecurity::LockOpenReleaseDoorAsync, "Releasing lock-open door "},
    {IPSecurity::EnableAccessPointAsync, "Enabling access point "},
    {IPSecurity::DisableAccessPointAsync, "Disabling access point "},
}};

template <typename Row>
std::shared_ptr<Row> Shared(Row* row) {
    return std::static_pointer_cast<Row>(row->shared_from_this());
}

}  // namespace

AccessControl::AccessControl() : _sTitle(XRUtils::GetString("access_control_device")) {}

template <typename Operation, typename... Arguments>
auto AccessControl::CallAsync(Operation* operation, Arguments... arguments) ->
    typename std::function<Operation>::result_type {
    if (!_deviceTime) throw Error(ErrorKind::InvalidArgument, "No device was given.");
    const QDateTime dtDevice = co_await _deviceTime->GetONVIFDeviceTime();
    co_return co_await operation(arguments..., _niCurrent->onvifDevice, _niCurrent->sUserName, _niCurrent->sPassword,
                                 dtDevice);
}

Task<> AccessControl::OnNavigatedTo(NavigationEvent event) {
    SimpleLogger log("AccessControl-OnNavigatedTo");
    try {
        _niCurrent = event.Parameter<std::shared_ptr<NVTInfo>>();
        if (!_niCurrent) throw Error(ErrorKind::InvalidArgument, "No device was given.");
        _deviceTime.emplace(_niCurrent->sAddress);
        Set(_sTitle, QString(_niCurrent->sName + "(" + _niCurrent->sModel + ")"));
        log.AddLog("sTitle: " + _sTitle + "niCurrent: " + _niCurrent->sName);

        co_await LoadAccessPointsAsync();
        log.AddLog("Access points retrieved: " + QString::number(_listAccessPoints.rowCount()));
        co_await LoadDoorsAsync();
        log.AddLog("Doors retrieved: " + QString::number(_listDoors.rowCount()));
        Set(_bLoaded, true);
    } catch (const std::exception& ex) {
        Set(_sBusyMessage, QString());
        ShowUnexpectedFailure("Exception from OnNavigatedTo(). " + log.GetLog(), ex);
        co_return;
    }

    while (co_await Delay(Scaled(kPollInterval), Left())) {
        if (_iPollsUnderWay < kMaxPollsUnderWay) Detach(PollAsync(), "Exception from PollAsync():");
    }
}

Task<> AccessControl::LoadAccessPointsAsync() {
    Set(_sBusyMessage, XRUtils::GetString("retrieving_access_points_information_"));
    const auto infos = co_await CallAsync(IPSecurity::GetAccessPointInfoListAsync);
    Left().ThrowIfCancelled();
    Set(_sBusyMessage, QString());
    if (!infos) {
        Utility::ShowMessageAsync(XRUtils::GetString("retrieving_access_points_failed_"));
        co_return;
    }
    for (const auto& info : *infos) {
        const auto row = std::make_shared<AccessPointViewModel>(info);
        row->SetState(co_await CallAsync(IPSecurity::GetAccessPointStateAsync, info.token));
        Left().ThrowIfCancelled();
        _listAccessPoints.Append(row);
    }
}

Task<> AccessControl::LoadDoorsAsync() {
    Set(_sBusyMessage, XRUtils::GetString("retrieving_door_information_"));
    const auto infos = co_await CallAsync(IPSecurity::GetDoorInfoListAsync);
    Left().ThrowIfCancelled();
    Set(_sBusyMessage, QString());
    if (!infos) {
        Utility::ShowMessageAsync(XRUtils::GetString("retrieving_door_information_failed_"));
        co_return;
    }
    for (const auto& info : *infos) {
        const auto row = std::make_shared<DoorViewModel>(info);
        row->SetDoorState(co_await CallAsync(IPSecurity::GetDoorStateAsync, info.token));
        Left().ThrowIfCancelled();
        _listDoors.Append(row);
    }
}

Task<> AccessControl::PollAsync() {
    const auto self = shared_from_this();
    ++_iPollsUnderWay;
    const auto ended = qScopeGuard([this] { --_iPollsUnderWay; });
    for (const auto& door : _listDoors.Rows()) {
        door->SetDoorState(co_await CallAsync(IPSecurity::GetDoorStateAsync, door->di.token));
    }
    for (const auto& accessPoint : _listAccessPoints.Rows()) {
        accessPoint->SetState(co_await CallAsync(IPSecurity::GetAccessPointStateAsync, accessPoint->api.token));
    }
}

void AccessControl::CommandDoor(Command command, DoorViewModel* door) {
    RunCommand(CommandDoorsAsync(command, {Shared(door)}), "Exception from CommandDoor():");
}

void AccessControl::CommandAccessPoint(Command command, AccessPointViewModel* accessPoint) {
    RunCommand(CommandAccessPointsAsync(command, {Shared(accessPoint)}), "Exception from CommandAccessPoint():");
}

void AccessControl::CommandAllDoors(Command command) {
    RunCommand(CommandDoorsAsync(command, _listDoors.Rows()), "Exception from CommandAllDoors():");
}

void AccessControl::CommandAllAccessPoints(Command command) {
    RunCommand(CommandAccessPointsAsync(command, _listAccessPoints.Rows()), "Exception from CommandAllAccessPoints():");
}

Task<> AccessControl::CommandDoorsAsync(Command command, std::vector<Door> doors) {
    const auto self = shared_from_this();
    const PendingWork pending;  // quitting must not leave half of the doors locked down
    for (const auto& door : doors) {
        co_await SendAsync(command, door->di.token, door->di.Name);
        co_await UpdateDoorState(door);
    }
}

Task<> AccessControl::CommandAccessPointsAsync(Command command, std::vector<AccessPoint> accessPoints) {
    const auto self = shared_from_this();
    const PendingWork pending;
    for (const auto& accessPoint : accessPoints) {
        co_await SendAsync(command, accessPoint->api.token, accessPoint->api.Name);
        co_await UpdateAccessPointState(accessPoint);
    }
}

Task<> AccessControl::SendAsync(Command command, QString sToken, QString sName) {
    const auto& row = kCommands.at(command);
    Set(_sBusyMessage, QString(row.sBusyText + sName + "..."));
    co_await CallAsync(row.operation, sToken);
}

Task<> AccessControl::UpdateDoorState(Door door) {
    Set(_sBusyMessage, QString("Retrieving door " + door->di.Name + " state..."));
    door->SetDoorState(co_await CallAsync(IPSecurity::GetDoorStateAsync, door->di.token));
    Set(_sBusyMessage, QString());
}

Task<> AccessControl::UpdateAccessPointState(AccessPoint accessPoint) {
    Set(_sBusyMessage, QString("Retrieving access point " + accessPoint->api.Name + " state..."));
    const auto state = co_await CallAsync(IPSecurity::GetAccessPointStateAsync, accessPoint->api.token);
    accessPoint->SetState(state);
    Set(_sBusyMessage, QString());
    if (state) co_return;

    const Error ex(ErrorKind::InvalidData, "The device did not report the state.");
    Utility::ShowMessageAsync("An error occurred in updating the access point state. Please report this. Error: " +
                              MessageOf(ex));
    Utility::LogMessageJsonExAsynch("Exception from UpdateAccessPointState():", ex);
}
