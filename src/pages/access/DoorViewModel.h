#pragma once

#include <QtQml/qqml.h>

#include "controls/ObservableObject.h"
#include "onvif/schema/AccessControl.h"

/// One door's row: its mode, and the commands that make sense in that mode.
class DoorViewModel : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page")
    Q_PROPERTY(QString sDoorName READ sDoorName CONSTANT)
    Q_PROPERTY(QString doorMode READ sDoorMode NOTIFY changed)
    Q_PROPERTY(bool bEnablLock READ bEnablLock NOTIFY changed)
    Q_PROPERTY(bool bEnableUnlock READ bEnableUnlock NOTIFY changed)
    Q_PROPERTY(bool bEnableLockDown READ bEnableLockDown NOTIFY changed)
    Q_PROPERTY(bool bEnableReleaseLockDown READ bEnableReleaseLockDown NOTIFY changed)
    Q_PROPERTY(bool bEnableLockOpen READ bEnableLockOpen NOTIFY changed)
    Q_PROPERTY(bool bEnableReleaseLockOpen READ bEnableReleaseLockOpen NOTIFY changed)

public:
    explicit DoorViewModel(onvif::DoorInfo info) : di(std::move(info)) {}

    /// A state that could not be read leaves the last known mode.
    void SetDoorState(const onvif::Nullable<onvif::DoorState>& doorState) {
        if (doorState) Set(_doorMode, doorState->DoorMode);
    }

    QString sDoorName() const { return di.Name; }
    QString sDoorMode() const { return onvif::ToString(_doorMode); }

    bool bEnablLock() const { return _doorMode == Mode::Unlocked; }
    bool bEnableUnlock() const { return _doorMode == Mode::Locked || _doorMode == Mode::DoubleLocked; }
    bool bEnableLockDown() const { return bEnablLock() || bEnableUnlock(); }
    bool bEnableReleaseLockDown() const { return _doorMode == Mode::LockedDown; }
    bool bEnableLockOpen() const { return bEnablLock() || bEnableUnlock(); }
    bool bEnableReleaseLockOpen() const { return _doorMode == Mode::LockedOpen; }

    const onvif::DoorInfo di;

private:
    using Mode = onvif::DoorMode;

    Mode _doorMode = Mode::Unknown;
};
