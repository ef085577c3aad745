import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

Card {
    id: tile

    property bool first: false  // there is no camera yet

    objectName: "btAddTile"
    color: "transparent"
    border.color: Theme.outline

    ColumnLayout {
        anchors.centerIn: parent
        width: tile.width - 2 * Theme.gap
        spacing: Theme.half

        Glyph {
            Layout.alignment: Qt.AlignHCenter
            name: "add_circle"
            size: 40
            color: Theme.accent
        }
        Heading {
            text: Strings.get("add")
            horizontalAlignment: Text.AlignHCenter
        }
        Hint {
            visible: tile.first
            text: Strings.get("there_are_no_cameras_yet_")
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
