import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A labelled button. At most one on a page is `primary`.
Pressable {
    id: control

    property string glyph
    property bool primary: false
    readonly property color ink: !enabled ? Theme.textDisabled : primary ? Theme.textOnAccent : Theme.text

    horizontalPadding: Theme.gap
    background: ButtonFace {
        button: control
        implicitWidth: 88
        color: control.primary && control.enabled ? Theme.accent : Theme.raised
    }
    contentItem: RowLayout {
        spacing: Theme.unit

        Glyph {
            visible: control.glyph !== ""
            name: control.glyph
            size: 20
            color: control.ink
        }
        Label {
            Layout.fillWidth: true
            text: control.text
            color: control.ink
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
