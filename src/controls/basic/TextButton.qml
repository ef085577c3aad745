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
    // Glyph and label stay together in the middle of a button that is wider than they are.
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        RowLayout {
            id: row

            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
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
}
