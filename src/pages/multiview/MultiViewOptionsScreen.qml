import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Multiview

PageScreen {
    id: screen

    required property MultiViewOptions page

    title: Strings.get("multi_view_configuration")
    actions: [
        TextButton {
            objectName: "abbCancel"
            text: Strings.get("cancel")
            onClicked: screen.page.GoBack()
        },
        TextButton {
            objectName: "abbSave"
            primary: true
            enabled: screen.page.bCanSave
            text: Strings.get("save")
            onClicked: screen.page.abbSave_Click()
        }
    ]

    Form {
        anchors.fill: parent

        Section {
            TextBox {
                objectName: "tbName"
                label: Strings.get("name")
                placeholder: Strings.get("my_multi_view_configuration")
                value: screen.page.sName
                onCommitted: text => screen.page.sName = text
            }
            RowLayout {
                spacing: Theme.gap

                Picker {
                    objectName: "cbRowCount"
                    label: Strings.get("row")
                    model: screen.page.listRow
                    index: screen.page.iRowCount - 1
                    onPicked: index => screen.page.iRowCount = index + 1
                }
                Picker {
                    objectName: "cbColumnCount"
                    label: Strings.get("column")
                    model: screen.page.listColumn
                    index: screen.page.iColumnCount - 1
                    onPicked: index => screen.page.iColumnCount = index + 1
                }
            }
        }
        Hint {
            text: screen.page.sVersion
        }
    }
}
