import QtQuick
import Kestrove.Controls

// A card over the picture. What does not fit, as in a small cell, scrolls. It takes the keyboard, and Escape
// dismisses it.
Scrim {
    id: sheet

    default property alias content: form.content

    signal dismissed

    Keys.onEscapePressed: dismissed()
    Component.onCompleted: forceActiveFocus()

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
