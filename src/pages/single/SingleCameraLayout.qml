import QtQuick
import Kestrove.CameraView
import Kestrove.Common
import Kestrove.Controls
import Kestrove.Single

// The picture with the page's bars along the top. Children lie over it; `commands` join the command bar.
FocusScope {
    id: layout

    required property SingleCameraPage host
    property alias commands: ownCommands.data
    default property alias content: overlay.data

    DeviceView {
        objectName: "ucdv"
        anchors.fill: parent
        focus: true
        view: layout.host.ucdv
        topInset: bar.extent
    }
    ViewingBar {
        x: Theme.unit
        y: Theme.unit
        viewing: layout.host

        // The camera's name is a part of the button, so that a click anywhere on the pill goes back.
        BackButton {
            id: back

            objectName: "abbBack"
            contentItem: Row {
                spacing: Theme.half

                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    name: back.glyph
                    color: back.enabled ? back.ink : Theme.textDisabled
                }
                Label {
                    objectName: "tbCameraName"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    width: Math.min(implicitWidth, Math.max(0, layout.width - bar.width - 3 * Theme.touch))
                    rightPadding: Theme.half
                    text: layout.host.ucdv.shared.sDeviceName
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    ViewingBar {
        id: bar

        objectName: "spPrimaryCommands"
        x: layout.width - width - Theme.unit
        y: Theme.unit
        viewing: layout.host

        Row {
            id: ownCommands
        }
        IconButton {
            objectName: "abtbDigitalPTZ"
            glyph: "zoom_in"
            text: Strings.get("digital_ptz")
            enabled: layout.host.bDigitalPTZOverrideAvailable
            active: layout.host.bDigitalPTZ
            onClicked: layout.host.abtbDigitalPTZ_Click()
        }
        PTZGestureButton {
            viewing: layout.host
        }
        IconButton {
            objectName: "abbVideoInformation"
            glyph: "info_outline"
            text: Strings.get("video_info")
            active: layout.host.bShowVideoInfo
            onClicked: layout.host.abbVideoInformation_Click()
        }
        IconButton {
            objectName: "abbEmailLog"
            glyph: "mail_outline"
            text: Strings.get("send_log")
            onClicked: layout.host.abbEmailLog_Click()
        }
        FullScreenButton {
            viewing: layout.host
        }
    }
    Item {
        id: overlay

        anchors.fill: parent
    }
    TextForEmailPanel {
        model: layout.host.ucTextForEmail
    }
}
