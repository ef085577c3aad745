import QtQuick
import Kestrove.CameraView

Grid {
    id: screen

    required property var page

    columns: page.iSide
    spacing: page.iSide > 1 ? 2 : 0

    Repeater {
        model: screen.page.views

        DeviceView {
            required property var modelData
            required property int index

            objectName: "cell" + index
            width: screen.width / screen.columns - screen.spacing
            height: screen.height / screen.columns - screen.spacing
            view: modelData
            onSelectRequested: screen.page.iSelected = index
        }
    }
}
