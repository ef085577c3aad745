import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A row that is tapped: an icon, a text with a detail under it, and children at its end.
Pressable {
    id: control

    property string glyph
    property color glyphColor: Theme.accent
    property string detail
    property bool filled: true
    /// The text on one line, elided, for names that come from the network.
    property bool oneLine: false
    default property alias trailing: end.data

    Layout.fillWidth: true
    horizontalPadding: Theme.gap
    verticalPadding: Theme.unit + Theme.half
    background: ButtonFace {
        button: control
        color: control.highlighted ? Theme.accentSoft : control.filled ? Theme.surface : "transparent"
    }
    contentItem: RowLayout {
        spacing: Theme.gap

        Glyph {
            visible: control.glyph !== ""
            name: control.glyph
            color: enabled ? control.glyphColor : Theme.textDisabled
        }
        ColumnLayout {
            spacing: 2

            Paragraph {
                text: control.text
                font.weight: Font.Medium
                wrapMode: control.oneLine ? Text.NoWrap : Text.Wrap
                elide: control.oneLine ? Text.ElideRight : Text.ElideNone
            }
            Hint {
                visible: text !== ""
                text: control.detail
            }
        }
        RowLayout {
            id: end
        }
    }
}
