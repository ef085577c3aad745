import QtQuick
import Kestrove.CameraView
import Kestrove.Controls

// Shows a cell alone, or the whole wall again.
IconButton {
    required property UserControlDeviceView view
    readonly property bool alone: view.shared.bFullScreen

    objectName: alone ? "abbViewAll" : "abbFullScreen"
    visible: view.shared.bMultiView
    glyph: alone ? "grid_view" : "open_in_full"
    text: alone ? Strings.get("grid_view") : Strings.get("full_screen")
    onClicked: alone ? view.layout.abbViewAll_Click() : view.layout.abbFullScreen_Click()
}
