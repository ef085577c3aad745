import QtQuick
import Kestrove.CameraView
import Kestrove.Controls

// Stands in for the picture while there is none, and dims a picture that is no longer live.
Rectangle {
    id: status

    required property ViewState shared
    property size cell: Qt.size(width, height)
    readonly property bool small: cell.width < 320 || cell.height < 200
    readonly property bool tiny: cell.width < 140 || room <= 5 * Theme.gap
    readonly property real room: height - 2 * Theme.half

    objectName: shared.bShowStatus ? "gWait" : "gridInactive"
    color: shared.bHasCamera ? Theme.scrim : Theme.surface

    Column {
        id: column

        anchors.centerIn: parent
        width: Math.min(Theme.columnWidth, status.width - 2 * Theme.unit)
        spacing: status.small ? 2 : Theme.unit

        Glyph {
            id: symbol

            objectName: status.shared.bIsDecoding ? "progressRing" : ""
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !status.tiny || !status.shared.bHasCamera
            name: status.shared.bIsDecoding ? "autorenew" : status.shared.bHasCamera ? "videocam_off" : "add_circle_outline"
            size: status.small ? Theme.iconSize : 2 * Theme.gap
            color: status.shared.bIsDecoding ? Theme.accent : Theme.textDisabled

            // It turns in steps: a camera can be off for weeks, and a smooth animation would redraw all that time.
            Timer {
                interval: 250
                repeat: true
                running: status.shared.bIsDecoding && symbol.visible
                onTriggered: symbol.rotation = (symbol.rotation + 45) % 360
                onRunningChanged: symbol.rotation = 0
            }
        }
        Label {
            id: name

            objectName: "tbName"
            width: parent.width
            visible: text !== ""
            text: status.shared.sDeviceName
            color: status.shared.bInactive ? Theme.textDim : Theme.text
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: status.small ? Theme.fontSmall : Theme.fontHeading
            font.weight: Font.DemiBold
        }
        Hint {
            readonly property real above: (symbol.visible ? symbol.height + column.spacing : 0) + (name.visible ? name.height + column.spacing : 0)

            objectName: "tbWait"
            width: parent.width
            visible: text !== "" && (status.shared.bHasCamera || !status.tiny)
            text: status.shared.bInactive ? Strings.get("this_camera_is_inactive_") : status.shared.sTip
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: status.small ? Theme.fontSmall : Theme.fontBody
            elide: Text.ElideRight
            maximumLineCount: Math.max(1, (status.room - above) / (1.3 * font.pixelSize))
        }
    }
}
