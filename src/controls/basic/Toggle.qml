import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A switch with its label. Bind `checked`, and write back in `onToggled`, which only the user causes.
Pressable {
    id: control

    Layout.fillWidth: true
    checkable: true
    verticalPadding: Theme.half
    horizontalPadding: Theme.unit
    Layout.leftMargin: -Theme.unit
    Layout.rightMargin: -Theme.unit
    Accessible.role: Accessible.CheckBox
    contentItem: RowLayout {
        spacing: Theme.gap

        Paragraph {
            text: control.text
        }
        Rectangle {
            implicitWidth: 40
            implicitHeight: 22
            radius: 11
            opacity: enabled ? 1 : 0.4
            color: control.checked ? Theme.accent : Theme.outline

            Rectangle {
                x: control.checked ? 21 : 3
                y: 3
                width: 16
                height: 16
                radius: 8
                color: control.checked ? Theme.textOnAccent : Theme.text
            }
        }
    }
}
