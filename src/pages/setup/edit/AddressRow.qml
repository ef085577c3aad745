import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// An address that the camera told, with the buttons that are given as children at its end.
RowLayout {
    id: row

    property string label
    property string address

    Field {
        label: row.label

        SelectableText {
            text: row.address || "–"
        }
    }
}
