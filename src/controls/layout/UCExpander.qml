import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A header that shows and hides the one item under it.
ColumnLayout {
    id: expander

    property string header: "Test"
    property bool isExpanded: false
    default property Item contentExpanded

    Layout.fillWidth: true
    spacing: Theme.half

    onContentExpandedChanged: {
        if (!contentExpanded)
            return;
        if (gridContent.children.length > 0)
            gridContent.children[0].parent = null;
        contentExpanded.parent = gridContent;
    }

    ListRow {
        objectName: "btHeader"
        text: expander.header
        glyph: expander.isExpanded ? "expand_more" : "chevron_right"
        glyphColor: expander.isExpanded ? Theme.accent : Theme.textDim
        highlighted: expander.isExpanded
        Accessible.checkable: true
        Accessible.checked: expander.isExpanded
        onClicked: expander.isExpanded = !expander.isExpanded
    }
    ColumnLayout {
        id: gridContent

        objectName: "gridContent"
        Layout.leftMargin: Theme.gap
        visible: expander.isExpanded
    }
}
