import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Templates as T
import Kestrove.Controls

// A card in the middle of the darkened window, which only its owner closes.
C.Popup {
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: C.Popup.NoAutoClose
    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }
    background: Card {
        radius: Theme.radius + Theme.half
        border.color: Theme.outline
    }
}
