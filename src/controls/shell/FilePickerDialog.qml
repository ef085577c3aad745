pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls

ModalPopup {
    id: dialog

    required property FilePicker picker

    width: Math.min(Theme.columnWidth, parent.width - 2 * Theme.gap)
    height: Math.min(560, parent.height - 2 * Theme.gap)
    padding: Theme.gap
    visible: picker.bOpen
    onOpened: showFocusOn(picker.bCanCommit ? commitButton : cancelButton)
    contentItem: ColumnLayout {
        objectName: "filePicker"
        spacing: Theme.unit
        Keys.onEscapePressed: dialog.picker.finish("")

        RowLayout {
            IconButton {
                objectName: "btParentFolder"
                glyph: "arrow_upward"
                text: Strings.get("parent_folder")
                onClicked: dialog.picker.activate("..")
            }
            TextBox {
                objectName: "tbFolder"
                placeholder: Strings.get("folder")
                value: dialog.picker.sFolder
                onCommitted: text => dialog.picker.activate(text)
            }
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.picker.entries
            C.ScrollBar.vertical: Scroller {}
            delegate: ListRow {
                id: row

                required property int index
                required property string modelData

                width: ListView.view.width
                text: modelData.endsWith("/") ? modelData.slice(0, -1) : modelData
                glyph: modelData.endsWith("/") ? "folder" : "description"
                filled: false
                highlighted: modelData === dialog.picker.sName
                onClicked: dialog.picker.activate(modelData)
                onActiveFocusChanged: if (activeFocus) row.ListView.view.currentIndex = index
            }
        }
        TextBox {
            objectName: "tbFileName"
            visible: dialog.picker.bAsksName
            label: Strings.get("file_name")
            value: dialog.picker.sName
            onCommitted: text => dialog.picker.sName = text
            onAccepted: dialog.picker.commit()
        }
        RowLayout {
            spacing: Theme.unit

            Hint {
                text: dialog.picker.sTypeText
            }
            TextButton {
                id: cancelButton

                objectName: "btCancelPick"
                text: Strings.get("cancel")
                onClicked: dialog.picker.finish("")
            }
            TextButton {
                id: commitButton

                objectName: "btCommitPick"
                primary: true
                enabled: dialog.picker.bCanCommit
                text: dialog.picker.sCommitText
                onClicked: dialog.picker.commit()
            }
        }
    }
}
