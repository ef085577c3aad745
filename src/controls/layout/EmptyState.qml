import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// What a page says when it has nothing to show. Children, such as a button, go under the text.
ColumnLayout {
    id: empty

    property string glyph
    property string text

    width: Math.min(420, parent ? parent.width - 2 * Theme.gap : 0)
    spacing: Theme.gap

    Glyph {
        Layout.alignment: Qt.AlignHCenter
        name: empty.glyph
        size: 56
        color: Theme.textDisabled
    }
    Paragraph {
        text: empty.text
        color: Theme.textDim
        horizontalAlignment: Text.AlignHCenter
    }
}
