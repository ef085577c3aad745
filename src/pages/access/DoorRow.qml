import QtQuick
import Kestrove.Controls
import Kestrove.Access

Section {
    id: card

    required property AccessControl page
    required property DoorViewModel row
    readonly property bool open: row.bEnablLock || row.bEnableReleaseLockOpen

    StateHeading {
        glyph: card.open ? "meeting_room" : "sensor_door"
        name: card.row.sDoorName
        status: card.row.doorMode
        tint: card.open ? Theme.accent : card.row.bEnableReleaseLockDown ? Theme.danger : card.row.bEnableUnlock ? Theme.good : Theme.textDim
    }
    ButtonRow {
        TextButton {
            objectName: "btLock"
            text: Strings.get("lock")
            enabled: card.row.bEnablLock
            onClicked: card.page.CommandDoor(AccessControl.Lock, card.row)
        }
        TextButton {
            objectName: "btUnLock"
            text: Strings.get("unlock")
            enabled: card.row.bEnableUnlock
            onClicked: card.page.CommandDoor(AccessControl.Unlock, card.row)
        }
        TextButton {
            objectName: "btLockDown"
            text: Strings.get("lock_down")
            enabled: card.row.bEnableLockDown
            onClicked: card.page.CommandDoor(AccessControl.LockDown, card.row)
        }
        TextButton {
            objectName: "btReleaseLockDown"
            text: Strings.get("release_lock_down")
            enabled: card.row.bEnableReleaseLockDown
            onClicked: card.page.CommandDoor(AccessControl.ReleaseLockDown, card.row)
        }
        TextButton {
            objectName: "btLockOpen"
            text: Strings.get("lock_open")
            enabled: card.row.bEnableLockOpen
            onClicked: card.page.CommandDoor(AccessControl.LockOpen, card.row)
        }
        TextButton {
            objectName: "btReleaseLockOpen"
            text: Strings.get("release_lock_open")
            enabled: card.row.bEnableReleaseLockOpen
            onClicked: card.page.CommandDoor(AccessControl.ReleaseLockOpen, card.row)
        }
    }
}
