import QtQuick
import QtQuick.Layouts
import Kestrove.CameraView
import Kestrove.Controls

// A phone camera's state and commands.
CommandSheet {
    id: sheet

    required property PhonePanel phone

    objectName: "svQuarnelControlPanel"

    RowLayout {
        ColumnLayout {
            spacing: 0

            Heading {
                text: sheet.phone.status.sAppName
            }
            Hint {
                text: sheet.phone.status.sVersion
            }
        }
        IconButton {
            objectName: "abbQuarnelControlpanelRefresh"
            glyph: "refresh"
            text: Strings.get("refresh")
            onClicked: sheet.phone.abbQuarnelControlpanelRefresh_Click()
        }
        IconButton {
            objectName: "abbQuarnelControlpanelClose"
            glyph: "close"
            text: Strings.get("close")
            onClicked: sheet.phone.abbQuarnelControlpanelClose_Click()
        }
    }
    PhoneRow {
        label: Strings.get("camera")
        value: sheet.phone.status.sDeviceSelected

        IconButton {
            objectName: "abbQuarnelSwitchCamera"
            glyph: "switch_camera"
            text: Strings.get("switch_camera")
            onClicked: sheet.phone.abbQuarnelSwitchCamera_Click()
        }
    }
    PhoneRow {
        label: Strings.get("resolution")
        value: sheet.phone.status.sResolutionSelected

        IconButton {
            objectName: "abbQuarnelIncreaseResolution"
            glyph: "add"
            text: Strings.get("increase_resolution")
            onClicked: sheet.phone.abbQuarnelIncreaseResolution_Click()
        }
        IconButton {
            objectName: "abbQuarnelDecreaseResolution"
            glyph: "remove"
            text: Strings.get("decrease_resolution")
            onClicked: sheet.phone.abbQuarnelDecreaseResolution_Click()
        }
    }
    PhoneRow {
        label: Strings.get("orientation")
        value: sheet.phone.status.sOrientation
    }
    PhoneRow {
        label: Strings.get("battery")
        value: sheet.phone.status.sBatteryStatus
    }
    Toggle {
        objectName: "toggleSwitchStreaming"
        text: Strings.get("video_streaming")
        checked: sheet.phone.bQuarnelStreaming
        onToggled: sheet.phone.toggleSwitchStreaming_Toggled(checked)
    }
    Toggle {
        objectName: "toggleSwitchFlashlight"
        text: Strings.get("flashlight")
        checked: sheet.phone.bQuarnelFlashlight
        onToggled: sheet.phone.toggleSwitchFlashlight_Toggled(checked)
    }
    PhoneRow {
        label: Strings.get("connections")
        value: sheet.phone.status.iConnectionCount

        IconButton {
            objectName: "abbCloseAllConnections"
            glyph: "link_off"
            text: Strings.get("close_all_connections")
            onClicked: sheet.phone.abbCloseAllConnections_Click()
        }
    }
}
