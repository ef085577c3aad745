import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// An icon, named by `text`: as a tool tip, or with `labelled` under the icon. `active` marks a mode that is on.
Pressable {
    id: control

    property string glyph
    property bool labelled: false
    property bool active: checked
    property color ink: active ? Theme.accent : Theme.text

    tip: labelled ? "" : text
    padding: Theme.half
    horizontalPadding: Theme.unit
    background: ButtonFace {
        button: control
        color: control.active ? Theme.accentSoft : "transparent"
    }
    contentItem: ColumnLayout {
        spacing: 2

        Glyph {
            Layout.alignment: Qt.AlignCenter
            name: control.glyph
            color: enabled ? control.ink : Theme.textDisabled
        }
        Label {
            Layout.alignment: Qt.AlignCenter
            visible: control.labelled
            text: control.text
            font.pixelSize: Theme.fontSmall
        }
    }
}
