import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A card that holds its children in a column, under an optional heading.
Card {
    id: section

    property string title
    property alias spacing: column.spacing
    default property alias content: column.data

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 2 * Theme.gap
    implicitHeight: column.implicitHeight + 2 * Theme.gap

    ColumnLayout {
        id: column

        x: Theme.gap
        y: Theme.gap
        width: section.width - 2 * Theme.gap
        spacing: Theme.unit + Theme.half

        Heading {
            visible: text !== ""
            text: section.title
        }
    }
}
