pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// One branch of the explorer's tree: its entries, and then its children, which show the branches below it.
UCExpander {
    id: expander

    required property var branch
    default property alias below: belowColumn.data

    objectName: branch.name
    header: branch.name
    contentExpanded: ColumnLayout {
        spacing: Theme.half

        Repeater {
            model: expander.isExpanded ? expander.branch.entries : []

            ColumnLayout {
                id: entry

                required property var modelData

                Layout.margins: Theme.unit
                Layout.leftMargin: Theme.wide
                spacing: Theme.half

                SelectableText {
                    objectName: "tbEntryTitle"
                    text: entry.modelData.title
                    font.weight: Font.DemiBold
                }
                SelectableText {
                    objectName: "tbEntryText"
                    Layout.leftMargin: 5
                    visible: text !== ""
                    text: entry.modelData.information.trim()
                    color: Theme.textDim
                }
            }
        }
        ColumnLayout {
            id: belowColumn

            visible: expander.branch.items.length > 0
            spacing: Theme.half
        }
        Hint {
            Layout.margins: Theme.unit
            Layout.leftMargin: Theme.wide
            visible: expander.branch.entries.length + expander.branch.items.length === 0
            text: Strings.get("the_device_reports_nothing_here_")
        }
    }
}
