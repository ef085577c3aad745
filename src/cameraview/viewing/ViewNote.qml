import QtQuick
import Kestrove.Controls

// A few lines over the picture, cut to the `room` there is.
Item {
    id: note

    required property size room
    property alias text: label.text

    implicitWidth: card.width + 2 * card.x
    implicitHeight: card.height + 2 * card.y

    Card {
        id: card

        x: Theme.half
        y: Theme.half
        width: label.contentWidth + 2 * label.x
        height: label.contentHeight + 2 * label.y
        color: Theme.overlay

        Label {
            id: label

            x: Theme.unit
            y: Theme.half
            width: note.room.width - 2 * (card.x + x)
            height: note.room.height - 2 * (card.y + y)
            verticalAlignment: Text.AlignTop
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
        }
    }
}
