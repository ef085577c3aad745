import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Extras

// A picture format as a rectangle of its shape, with a check box and a button for the owner to use.
ColumnLayout {
    id: control

    property ImageProfile ip
    readonly property alias buttonSize: button
    readonly property alias checkboxSelected: check
    readonly property real fit: ip && ip.iWidth > 0 && ip.iHeight > 0 ? Math.min(area.width / ip.iWidth, area.height / ip.iHeight) : 0

    RowLayout {
        Check {
            id: check

            objectName: "cbSelected"
            Layout.fillWidth: true
            text: control.ip ? control.ip.iWidth + " × " + control.ip.iHeight : ""
        }
        IconButton {
            id: button

            objectName: "buttonSize"
            glyph: "aspect_ratio"
            text: Strings.get("picture_size")
        }
    }
    Item {
        id: area

        objectName: "gridSize"
        Layout.fillWidth: true
        Layout.fillHeight: true

        Rectangle {
            objectName: "rectSize"
            anchors.centerIn: parent
            width: control.ip ? control.ip.iWidth * control.fit : 0
            height: control.ip ? control.ip.iHeight * control.fit : 0
            color: control.ip && control.ip.bMonochromatic ? "gray" : Theme.accent
        }
    }
    Hint {
        objectName: "tbDescription"
        text: control.ip ? control.ip.sDescription : ""
        horizontalAlignment: Text.AlignHCenter
    }
}
