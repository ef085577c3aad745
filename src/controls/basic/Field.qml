import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// An input with its label above it.
ColumnLayout {
    id: field

    property string label

    Layout.fillWidth: true
    spacing: Theme.half

    Hint {
        visible: text !== ""
        text: field.label
    }
}
