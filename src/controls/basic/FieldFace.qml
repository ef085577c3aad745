import QtQuick
import Kestrove.Controls

// The background of a text box or picker.
Rectangle {
    property bool focused: false
    property bool invalid: false

    implicitWidth: 120
    implicitHeight: Theme.touch
    radius: Theme.radius
    color: enabled ? Theme.background : Theme.surface
    border.width: focused ? 2 : 1
    border.color: invalid ? Theme.danger : focused ? Theme.accent : Theme.outline
}
