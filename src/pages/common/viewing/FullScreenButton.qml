import QtQuick
import Kestrove.Common
import Kestrove.Controls

IconButton {
    required property ViewingPage viewing

    objectName: "abbFullScreen"
    glyph: active ? "fullscreen_exit" : "fullscreen"
    text: Strings.get("full_screen")
    active: viewing.bFullScreen
    onClicked: viewing.bFullScreen = !viewing.bFullScreen
}
