import QtQuick
import Kestrove.Controls
import Kestrove.Single

SingleCameraLayout {
    id: screen

    required property DisplayPage page

    host: page
    commands: [
        IconButton {
            objectName: "btPreviousCamera"
            glyph: "skip_previous"
            text: Strings.get("previous_camera")
            onClicked: screen.page.btPreviousCamera_Click()
        },
        IconButton {
            objectName: "btNextCamera"
            glyph: "skip_next"
            text: Strings.get("next_camera")
            onClicked: screen.page.btNextCamera_Click()
        },
        IconButton {
            objectName: "abtbOpenSourceDecoder"
            glyph: "memory"
            text: Strings.get("open_source_decoder")
            active: screen.page.bOpenSourceDecoder
            onClicked: screen.page.bOpenSourceDecoder = !screen.page.bOpenSourceDecoder
        }
    ]
}
