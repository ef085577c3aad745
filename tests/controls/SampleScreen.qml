import QtQuick
import Kestrove.Controls

PageScreen {
    id: screen

    required property var page

    title: "Sample"
    actions: TextButton {
        objectName: "btSave"
        primary: true
        glyph: "check"
        text: "Save"
        onClicked: screen.page.btSave_Click()
    }

    Form {
        anchors.fill: parent

        Section {
            title: "Camera"

            TextBox {
                objectName: "tbName"
                label: "Name"
                value: screen.page.sName
                onCommitted: text => screen.page.sName = text
            }
            Picker {
                objectName: "cbChoice"
                label: "Transport"
                model: ["HTTP", "TCP", "<b>UDP</b>"]
                index: screen.page.iChoice
                onPicked: index => screen.page.iChoice = index
            }
            ValueSlider {
                value: 0.3
            }
            Check {
                text: "Remember"
                checked: true
            }
        }
        ListRow {
            glyph: "radar"
            text: "A row"
            detail: "With a detail under it"
            onClicked: menu.popup()

            Logo {}
        }
        CommandBar {
            IconButton {
                glyph: "photo_camera"
                text: "Snapshot"
            }
            IconButton {
                glyph: "mic"
                text: "Talk"
                labelled: true
                active: true
            }
        }
        Section {
            Toggle {
                objectName: "tsOn"
                text: "Keep it on"
                checked: screen.page.bOn
                onToggled: screen.page.bOn = checked
            }
        }
    }
    PopupMenu {
        id: menu

        MenuEntry {
            glyph: "edit"
            text: "Edit"
        }
        MenuEntry {
            text: "Hidden"
            shown: false
        }
    }
    MediaFileToast {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: screen.page.toast
    }
}
