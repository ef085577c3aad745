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
    // Gives `item` the focus and shows it there. Passing it through the content first matters to an item that kept
    // the focus from the last opening: it would get it back without showing it.
    function showFocusOn(item: Item): void {
        contentItem.forceActiveFocus();
        item.forceActiveFocus(Qt.TabFocusReason);
    }

    background: Card {
        radius: Theme.radius + Theme.half
        border.color: Theme.outline
    }
}
