import QtQuick
import Kestrove.Controls

// A card over the picture. What does not fit, as in a small cell, scrolls.
Scrim {
    id: sheet

    default property alias content: form.content

    Card {
        anchors.centerIn: parent
        width: Math.min(0.75 * Theme.columnWidth, sheet.width - 2 * Theme.unit)
        height: Math.min(form.contentHeight, sheet.height - 2 * Theme.unit)

        Form {
            id: form

            anchors.fill: parent
            spacing: Theme.unit
        }
    }
}
