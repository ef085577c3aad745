import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// An ordinary page: a header with the back button, the title and `actions`, and the children under it.
FocusScope {
    id: screen

    property string title
    property alias actions: actionRow.data
    default property alias content: body.data

    RowLayout {
        id: header

        x: Theme.unit
        width: screen.width - Theme.unit - Theme.gap
        height: 64
        spacing: Theme.unit

        BackButton {}
        Label {
            objectName: "tbPageTitle"
            Layout.fillWidth: true
            text: screen.title
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
        }
        RowLayout {
            id: actionRow

            spacing: Theme.unit
        }
    }
    Rectangle {
        anchors.top: header.bottom
        width: screen.width
        height: 1
        color: Theme.raised
    }
    Item {
        id: body

        anchors.fill: parent
        anchors.topMargin: header.height + 1
    }
}
