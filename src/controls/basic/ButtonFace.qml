import QtQuick
import QtQuick.Templates as T
import Kestrove.Controls

// The background of anything that is pressed: it shows hovering, pressing and the keyboard focus.
Rectangle {
    id: face

    required property T.AbstractButton button

    implicitWidth: Theme.touch
    implicitHeight: Theme.touch
    radius: Theme.radius
    color: "transparent"

    Rectangle {
        anchors.fill: parent
        radius: face.radius
        color: face.button.down ? Theme.press : face.button.hovered && face.enabled ? Theme.hover : "transparent"
        border.width: face.button.visualFocus ? 2 : 0
        border.color: Theme.text
    }
}
