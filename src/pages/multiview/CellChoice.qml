pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Multiview

// Asks which camera a cell of the wall is to show.
Scrim {
    id: choice

    required property MultiView page

    visible: page.bDeviceSelecting
    // The keyboard may stay with its buttons after it has closed.
    Keys.enabled: visible
    Keys.onEscapePressed: page.abbCancel_Click()
    onVisibleChanged: if (visible) cancel.forceActiveFocus(Qt.TabFocusReason)

    Section {
        anchors.centerIn: parent
        width: 360
        title: Strings.get("select_a_device")

        ListView {
            id: list

            objectName: "lvDeviceSelect"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, choice.height - 4 * Theme.touch)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: choice.page.listDeviceViewModel
            C.ScrollBar.vertical: Scroller {}
            delegate: ListRow {
                required property int index
                required property string modelData

                objectName: "device" + index
                width: list.width
                glyph: "videocam"
                text: modelData
                onClicked: choice.page.lvDeviceSelect_SelectionChanged(index)
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.unit

            TextButton {
                objectName: "buttonDeleteDevice"
                text: Strings.get("delete")
                onClicked: choice.page.buttonDeleteDevice_Click()
            }
            TextButton {
                id: cancel

                objectName: "abbCancel"
                text: Strings.get("cancel")
                onClicked: choice.page.abbCancel_Click()
            }
        }
    }
}
