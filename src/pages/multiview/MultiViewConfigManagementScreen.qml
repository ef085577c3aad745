pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Multiview

PageScreen {
    id: screen

    required property MultiViewConfigManagement page

    title: Strings.get("multi_view_configurations")
    actions: TextButton {
        objectName: "abbAdd"
        primary: true
        glyph: "add"
        text: Strings.get("add")
        onClicked: screen.page.abbAdd_Click()
    }

    Form {
        anchors.fill: parent

        Field {
            visible: screen.page.mvcCurrent !== ""
            label: Strings.get("current_configuration")

            Paragraph {
                objectName: "tbCurrent"
                text: screen.page.mvcCurrent
            }
        }
        Paragraph {
            visible: layouts.count === 0
            text: Strings.get("there_is_no_multi_view_configuration_yet_")
        }
        ColumnLayout {
            objectName: "listViewConfigurations"
            spacing: Theme.unit

            Repeater {
                id: layouts

                model: screen.page.listConfigurations

                ListRow {
                    id: row

                    required property int index
                    required property string modelData

                    objectName: "layout" + index
                    verticalPadding: Theme.half
                    glyph: "grid_view"
                    text: modelData
                    onClicked: screen.page.listViewConfigurations_SelectionChanged(index)

                    IconButton {
                        objectName: "abbEdit"
                        glyph: "edit"
                        text: Strings.get("edit")
                        onClicked: screen.page.abbEdit_Click(row.index)
                    }
                    IconButton {
                        objectName: "abbDelete"
                        glyph: "delete_outline"
                        text: Strings.get("delete")
                        onClicked: screen.page.abbDelete_Click(row.index)
                    }
                }
            }
        }
        Section {
            title: Strings.get("video_decoder_experimental_")
            spacing: Theme.half

            Check {
                objectName: "rbWindows"
                Layout.fillWidth: true
                autoExclusive: true
                text: Strings.get("system_decoder")
                checked: !screen.page.bDecoderOpenSourc
                onToggled: screen.page.bDecoderOpenSourc = false
            }
            Check {
                objectName: "rbOpenSource"
                Layout.fillWidth: true
                autoExclusive: true
                text: Strings.get("open_source")
                checked: screen.page.bDecoderOpenSourc
                onToggled: screen.page.bDecoderOpenSourc = true
            }
        }
        Hint {
            text: Strings.get("you_can_open_multiple_kestroves_for_example_you_can_have_one_kestrove_on_one_monitor_and_another_kestrove_on_another_monitor_")
        }
    }
}
