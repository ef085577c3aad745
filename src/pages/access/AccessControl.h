#pragma once

#include "cameras/device/DeviceTime.h"
#include "controls/Page.h"
#include "pages/access/AccessPointViewModel.h"
#include "pages/access/AccessRowList.h"
#include "pages/access/DoorViewModel.h"

class NVTInfo;

/// `PageId::AccessControl`: shows the doors and access points of a device, follows their states and commands them.
class AccessControl : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QString sTitle MEMBER _sTitle NOTIFY changed)
    Q_PROPERTY(QString sBusyMessage MEMBER _sBusyMessage NOTIFY changed)
    Q_PROPERTY(bool bBusy READ bBusy NOTIFY changed)
    Q_PROPERTY(bool bLoaded MEMBER _bLoaded NOTIFY changed)
    Q_PROPERTY(QObject* listDoors READ listDoors CONSTANT)
    Q_PROPERTY(QObject* listAccessPoints READ listAccessPoints CONSTANT)

public:
    enum Command { Lock, Unlock, LockDown, ReleaseLockDown, LockOpen, ReleaseLockOpen, Enable, Disable };
    Q_ENUM(Command)

    AccessControl();

    Task<> OnNavigatedTo(NavigationEvent event) override;

    // A command is followed by a read of the row's state, and runs to its end even when the page is left.
    Q_INVOKABLE void CommandDoor(AccessControl::Command command, DoorViewModel* door);
    Q_INVOKABLE void CommandAccessPoint(AccessControl::Command command, AccessPointViewModel* accessPoint);
    /// Every row gets the command in turn, whatever its state.
    Q_INVOKABLE void CommandAllDoors(AccessControl::Command command);
    Q_INVOKABLE void CommandAllAccessPoints(AccessControl::Command command);

    bool bBusy() const { return !_sBusyMessage.isEmpty(); }
    QObject* listDoors() { return &_listDoors; }
    QObject* listAccessPoints() { return &_listAccessPoints; }

private:
    using Door = std::shared_ptr<DoorViewModel>;
    using AccessPoint = std::shared_ptr<AccessPointViewModel>;

    Task<> LoadAccessPointsAsync();
    Task<> LoadDoorsAsync();
    Task<> PollAsync();

    Task<> CommandDoorsAsync(Command command, std::vector<Door> doors);
    Task<> CommandAccessPointsAsync(Command command, std::vector<AccessPoint> accessPoints);
    Task<> SendAsync(Command command, QString sToken, QString sName);
    Task<> UpdateDoorState(Door door);
    Task<> UpdateAccessPointState(AccessPoint accessPoint);

    /// Runs a device operation with `arguments`, followed by the device, its credentials and its current time.
    template <typename Operation, typename... Arguments>
    auto CallAsync(Operation* operation, Arguments... arguments) -> typename std::function<Operation>::result_type;

    QString _sTitle;
    QString _sBusyMessage;
    bool _bLoaded = false;
    AccessRowList<DoorViewModel> _listDoors;
    AccessRowList<AccessPointViewModel> _listAccessPoints;

    std::shared_ptr<NVTInfo> _niCurrent;
    std::optional<ONVIFDeviceTime> _deviceTime;
    int _iPollsUnderWay = 0;
};
