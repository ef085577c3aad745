import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// Text that can be selected and copied, such as an address.
TextEdit {
    Layout.fillWidth: true
    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    color: Theme.text
    selectionColor: Theme.accent
    selectedTextColor: Theme.textOnAccent
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
