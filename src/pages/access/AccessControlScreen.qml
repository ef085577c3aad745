pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Access

PageScreen {
    id: screen

    required property AccessControl page

    title: page.sTitle
    // In the header, so that it neither covers a button nor moves one under the pointer.
    actions: RowLayout {
        objectName: "stackPanelLoading"
        visible: screen.page.bBusy
        spacing: Theme.unit

        Spinner {}
        Label {
            objectName: "tbBusyMessage"
            Layout.maximumWidth: screen.width / 2
            text: screen.page.sBusyMessage
            color: Theme.textDim
        }
    }

    Form {
        anchors.fill: parent
        columnWidth: Theme.columnWidth + 3 * Theme.touch  // a door's six commands on one line

        Heading {
            text: Strings.get("access_points_")
        }
        ButtonRow {
            TextButton {
                objectName: "btEnableAllAccessPoints"
                text: Strings.get("enable_all")
                enabled: accessPoints.count > 0
                onClicked: screen.page.CommandAllAccessPoints(AccessControl.Enable)
            }
            TextButton {
                objectName: "btDisableAllAccessPoints"
                text: Strings.get("disable_all")
                enabled: accessPoints.count > 0
                onClicked: screen.page.CommandAllAccessPoints(AccessControl.Disable)
            }
        }
        Repeater {
            id: accessPoints

            model: screen.page.listAccessPoints
            delegate: AccessPointRow {
                required property int index

                objectName: "accessPoint" + index
                page: screen.page
            }
        }
        Hint {
            visible: screen.page.bLoaded && accessPoints.count === 0
            text: Strings.get("no_access_points_were_found_")
        }
        Heading {
            text: Strings.get("doors_")
        }
        ButtonRow {
            TextButton {
                objectName: "btLockOpenAllDoors"
                text: Strings.get("lock_open_all")
                enabled: doors.count > 0
                onClicked: screen.page.CommandAllDoors(AccessControl.LockOpen)
            }
            TextButton {
                objectName: "btReleaseLockOpenAllDoors"
                text: Strings.get("release_all_lock_opens")
                enabled: doors.count > 0
                onClicked: screen.page.CommandAllDoors(AccessControl.ReleaseLockOpen)
            }
            TextButton {
                objectName: "btLockDownAllDoors"
                text: Strings.get("lock_down_all")
                enabled: doors.count > 0
                onClicked: screen.page.CommandAllDoors(AccessControl.LockDown)
            }
            TextButton {
                objectName: "btReleaseLockDownAllDoors"
                text: Strings.get("release_all_lock_downs")
                enabled: doors.count > 0
                onClicked: screen.page.CommandAllDoors(AccessControl.ReleaseLockDown)
            }
        }
        Repeater {
            id: doors

            model: screen.page.listDoors
            delegate: DoorRow {
                required property int index

                objectName: "door" + index
                page: screen.page
            }
        }
        Hint {
            visible: screen.page.bLoaded && doors.count === 0
            text: Strings.get("no_doors_were_found_")
        }
    }
}
