import QtQuick
import Kestrove.Controls

// An icon of the Material Icons font, by its name: "videocam".
Text {
    property string name
    property int size: Theme.iconSize

    text: name
    textFormat: Text.PlainText
    color: enabled ? Theme.text : Theme.textDisabled
    font.family: Theme.iconFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
