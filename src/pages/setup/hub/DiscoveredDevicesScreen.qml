pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Setup

PageScreen {
    id: screen

    required property DiscoveredDevices page

    title: Strings.get("discovered_devices")

    Connections {
        target: screen.page

        function onDeviceFound(iRow: int, sTitle: string, sDetails: string, bAdded: bool): void {
            if (iRow < devices.count)
                devices.set(iRow, {sTitle, sDetails, bAdded});
            else
                devices.append({sTitle, sDetails, bAdded});
        }
    }
    ListModel {
        id: devices
    }
    EmptyState {
        anchors.centerIn: parent
        visible: devices.count === 0
        glyph: "radar"
        text: screen.page.bDiscoverying ? Strings.get("searching_") : Strings.get("no_camera_has_answered_")

        Spinner {
            Layout.alignment: Qt.AlignHCenter
            visible: screen.page.bDiscoverying
        }
    }
    Form {
        objectName: "svDeviceSelection"
        anchors.fill: parent
        visible: devices.count > 0
        spacing: Theme.unit

        Heading {
            text: Strings.get("select_device_")
        }
        Repeater {
            model: devices

            ListRow {
                id: row

                required property int index
                required property string sTitle
                required property string sDetails
                required property bool bAdded

                objectName: "btDevice"
                glyph: "videocam"
                // Green: this camera is in the list already.
                glyphColor: bAdded ? Theme.good : Theme.textDim
                text: sTitle
                oneLine: true
                detail: sDetails
                background: ButtonFace {
                    button: row
                    color: Theme.surface
                    border.color: row.bAdded ? Theme.good : "transparent"
                }
                onClicked: screen.page.btDevice_Click(index)

                Label {
                    text: row.bAdded ? Strings.get("already_added") : Strings.get("new_device")
                    color: row.glyphColor
                    font.pixelSize: Theme.fontSmall
                }
            }
        }
    }
}
