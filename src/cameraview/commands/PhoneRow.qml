import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// One fact about the phone, followed by the buttons that change it.
RowLayout {
    id: row

    property string label
    property string value

    Layout.minimumHeight: Theme.wide + Theme.unit
    spacing: Theme.half

    Paragraph {
        text: row.label
    }
    Paragraph {
        text: row.value
        color: Theme.textDim
        horizontalAlignment: Text.AlignRight
    }
}
