import QtQuick
import Kestrove.Controls

// All text on screen. It is always plain, because names and statuses come from the network.
Text {
    textFormat: Text.PlainText
    color: enabled ? Theme.text : Theme.textDisabled
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
