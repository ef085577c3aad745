import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// The first line of a row: what it is, and its state.
RowLayout {
    id: heading

    property string glyph
    property string name
    property string status
    property color tint: Theme.textDim

    spacing: Theme.unit + Theme.half

    Glyph {
        name: heading.glyph
        color: heading.tint
    }
    Heading {
        objectName: "tbName"
        text: heading.name
    }
    Label {
        objectName: "tbState"
        text: heading.status
        color: heading.tint
        font.weight: Font.Medium
    }
}
