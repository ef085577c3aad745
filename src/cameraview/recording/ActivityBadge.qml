import QtQuick
import Kestrove.Controls

// One line over the picture that tells what is going on, cut to `maximumWidth`.
Card {
    id: badge

    required property real maximumWidth
    property alias glyph: symbol.name
    property alias ink: symbol.color
    property alias text: label.text

    implicitWidth: row.width + 2 * row.x
    implicitHeight: row.height + 2 * row.y
    color: Theme.overlay

    Row {
        id: row

        x: Theme.unit
        y: Theme.half
        spacing: Theme.half

        Glyph {
            id: symbol

            anchors.verticalCenter: parent.verticalCenter
            size: Theme.fontBody
        }
        Label {
            id: label

            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, badge.maximumWidth - symbol.width - row.spacing - 2 * row.x)
            font.pixelSize: Theme.fontSmall
        }
    }
}
