import QtQuick
import Kestrove.Controls

// An empty navigation pane that folds out, for trying the shell.
FocusScope {
    required property Page page

    Rectangle {
        objectName: "navigationView"
        width: fold.checked ? Theme.columnWidth / 2 : buttons.width
        height: parent.height
        color: Theme.surface

        Column {
            id: buttons

            padding: Theme.unit

            BackButton {}
            IconButton {
                id: fold

                objectName: "btPane"
                checkable: true
                glyph: "menu"
                text: Strings.get("menu")
            }
        }
    }
}
