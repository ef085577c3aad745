pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Setup

PageScreen {
    id: screen

    required property DemoONVIF page

    title: Strings.get("demo_cameras")

    Form {
        objectName: "svDeviceSelection"
        anchors.fill: parent
        spacing: Theme.unit

        Repeater {
            model: screen.page.names

            ListRow {
                required property int index
                required property string modelData

                objectName: "btDemo"
                glyph: "videocam"
                text: modelData
                onClicked: screen.page.btDemo_Click(index)
            }
        }
    }
    EmptyState {
        anchors.centerIn: parent
        visible: screen.page.names.length === 0
        glyph: "play_circle"
        text: screen.page.bRetrievingData ? Strings.get("retrieving_demo_devices_") : Strings.get("there_are_no_demo_cameras_")

        Spinner {
            Layout.alignment: Qt.AlignHCenter
            visible: screen.page.bRetrievingData
        }
    }
}
