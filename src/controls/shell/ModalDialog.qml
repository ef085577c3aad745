pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

ModalPopup {
    id: dialog

    required property DialogSlot slot

    width: Math.min(520, parent.width - 2 * Theme.gap)
    height: Math.min(implicitHeight, parent.height - 2 * Theme.gap)
    padding: Theme.wide
    visible: slot.bOpen
    onOpened: showFocusOn(buttons.count > 0 ? buttons.itemAt(buttons.count - 1) : contentItem)
    contentItem: ColumnLayout {
        objectName: dialog.objectName
        spacing: Theme.gap
        Keys.onEscapePressed: dialog.slot.answer(-1)
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.slot.sTitle || dialog.slot.sMessage

        Heading {
            visible: text !== ""
            text: dialog.slot.sTitle
        }
        Form {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            margin: 0

            SelectableText {
                objectName: "tbDialogMessage"
                text: dialog.slot.sMessage
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            visible: dialog.slot.buttons.length > 0
            spacing: Theme.unit

            Repeater {
                id: buttons

                model: dialog.slot.buttons

                TextButton {
                    id: button

                    required property int index
                    required property string modelData

                    objectName: "btDialog" + index
                    text: modelData
                    primary: index === dialog.slot.buttons.length - 1
                    onClicked: dialog.slot.answer(index)
                    // A new request's buttons may be made only after the dialog has opened.
                    Component.onCompleted: {
                        if (button.primary && dialog.visible)
                            button.forceActiveFocus(Qt.TabFocusReason);
                    }
                }
            }
        }
    }
}
