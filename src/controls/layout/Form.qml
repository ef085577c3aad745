import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls

// One readable column in the middle, which scrolls and keeps the focused control in sight.
Flickable {
    id: form

    property int columnWidth: Theme.columnWidth
    property int margin: Theme.gap
    property alias spacing: column.spacing
    readonly property Item focused: Window.activeFocusItem
    default property alias content: column.data

    contentWidth: width
    contentHeight: column.implicitHeight + 2 * margin
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    C.ScrollBar.vertical: Scroller {}

    onFocusedChanged: {
        let ancestor = focused;
        while (ancestor && ancestor !== column)
            ancestor = ancestor.parent;
        if (!ancestor || focused.height > height)
            return;
        const top = focused.mapToItem(contentItem, 0, 0).y;
        if (top < contentY)
            contentY = Math.max(0, top - Theme.wide);
        else if (top + focused.height > contentY + height)
            contentY = Math.min(contentHeight, top + focused.height + margin) - height;
    }

    ColumnLayout {
        id: column

        x: Math.round((form.width - width) / 2)
        y: form.margin
        width: Math.min(form.columnWidth, form.width - 2 * form.margin)
        spacing: Theme.gap
    }
}
