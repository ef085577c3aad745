import QtQuick
import Kestrove.Controls
import Kestrove.Playback
import Kestrove.Settings

PageScreen {
    id: screen

    required property PlayVideoFile page

    title: Strings.get("play")

    Rectangle {
        anchors.fill: parent
        color: Theme.video
    }
    VideoSurface {
        objectName: "me"
        anchors.fill: parent
        canvas: screen.page.canvas
    }
}
