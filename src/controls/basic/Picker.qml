pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls

// A choice from a list of texts (or of objects, with `textRole`). Bind `index` and write back in `onPicked`, which
// only the user causes. Afterwards the picker shows `index` again.
Field {
    id: picker

    property alias model: combo.model
    property alias textRole: combo.textRole
    property int index: -1
    readonly property alias text: combo.displayText

    signal picked(int index)

    C.ComboBox {
        id: combo

        function follow(): void {
            currentIndex = Qt.binding(() => picker.index < count ? picker.index : -1);
        }
        // The list keeps within what scrolls around the picker, so that it covers no bar of the page.
        function keepListWithin(): void {
            let room = parent;
            while (room && !(room instanceof Flickable))
                room = room.parent;
            const bounds = room ? room.mapToItem(null, 0, 0, room.width, room.height) : Qt.rect(0, 0, 0, Window.height);
            popup.topMargin = Math.max(Theme.unit, bounds.y);
            popup.bottomMargin = Math.max(Theme.unit, Window.height - bounds.y - bounds.height);
        }

        Layout.fillWidth: true
        Accessible.name: picker.label
        Component.onCompleted: follow()
        onModelChanged: follow()
        onActivated: chosen => {
            if (chosen !== picker.index)
                picker.picked(chosen);
            follow();
        }
        background: FieldFace {
            focused: combo.visualFocus || combo.down
        }
        contentItem: Label {
            leftPadding: Theme.unit + Theme.half
            text: combo.displayText
        }
        indicator: Glyph {
            x: combo.width - width - Theme.unit
            height: combo.height
            name: "expand_more"
        }
        delegate: C.ItemDelegate {
            id: option

            required property int index

            width: ListView.view.width
            text: combo.count > index && combo.model ? combo.textAt(index) : ""
            highlighted: combo.highlightedIndex === index
            contentItem: Label {
                text: option.text
                color: option.index === combo.currentIndex ? Theme.accent : Theme.text
            }
            background: ButtonFace {
                button: option
                color: option.highlighted ? Theme.hover : "transparent"
            }
        }
        popup.onAboutToShow: keepListWithin()
        popup.background: Card {
            color: Theme.raised
            border.color: Theme.outline
        }
    }
}
