import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Setup

PageScreen {
    id: screen

    required property AddHome page

    title: Strings.get("add_a_camera")

    Form {
        anchors.fill: parent
        spacing: Theme.unit

        Section {
            title: Strings.get("on_your_network")

            RowLayout {
                Layout.minimumHeight: Theme.touch
                spacing: Theme.gap

                Glyph {
                    name: "radar"
                    color: Theme.accent
                }
                Paragraph {
                    objectName: "tbDiscovery"
                    text: screen.page.sDiscovery
                }
                TextButton {
                    objectName: "btAddDiscovered"
                    visible: screen.page.bDiscovered
                    primary: true
                    text: Strings.get("discovered_devices")
                    onClicked: screen.page.btAddDiscovered_Click()
                }
            }
        }
        Heading {
            Layout.topMargin: Theme.gap
            text: Strings.get("by_its_address")
        }
        ListRow {
            objectName: "btONVIF"
            glyph: "videocam"
            text: "ONVIF"
            detail: Strings.get("most_network_cameras_and_door_controllers_")
            onClicked: screen.page.btONVIF_Click()
        }
        ListRow {
            objectName: "btRTSP"
            glyph: "link"
            text: "RTSP"
            detail: Strings.get("a_stream_whose_rtsp_address_you_know_")
            onClicked: screen.page.btRTSP_Click()
        }
        ListRow {
            objectName: "MJPEG"
            glyph: "burst_mode"
            text: "MJPEG"
            detail: Strings.get("a_stream_of_jpeg_pictures_over_http_")
            onClicked: screen.page.mjpeg_Click()
        }
        ListRow {
            objectName: "btQuarnel"
            glyph: "smartphone"
            text: "Quarnel"
            detail: Strings.get("a_phone_that_runs_the_camera_app_")
            onClicked: screen.page.btQuarnel_Click()
        }
        ListRow {
            objectName: "Demo"
            visible: screen.page.bDemoOffered
            Layout.topMargin: Theme.gap
            glyph: "play_circle"
            text: Strings.get("demo_cameras")
            detail: Strings.get("try_kestrove_without_a_camera_of_your_own_")
            onClicked: screen.page.demo_Click()
        }
    }
}
