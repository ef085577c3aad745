pragma ComponentBehavior: Bound
import QtQuick
import Kestrove.CameraView
import Kestrove.Common
import Kestrove.Controls
import Kestrove.Multiview

FocusScope {
    id: screen

    required property MultiView page

    // Where a cell begins. Whole pixels, so that no picture is scaled twice; a line of one pixel parts the cells.
    function edge(index: int, count: int, length: real): int {
        return count > 0 ? Math.round(index * (length + 1) / count) : 0;
    }

    Rectangle {
        objectName: "gridDisplay"
        anchors.fill: parent
        color: Theme.raised

        Repeater {
            model: screen.page.cells

            DeviceView {
                id: cell

                required property WallCell modelData
                readonly property bool alone: screen.page.cellAlone === modelData

                objectName: "cell" + modelData.iRow + "," + modelData.iColumn
                visible: alone || !screen.page.cellAlone
                x: alone ? 0 : screen.edge(modelData.iColumn, screen.page.iColumnCount, screen.width)
                y: alone ? 0 : screen.edge(modelData.iRow, screen.page.iRowCount, screen.height)
                width: alone ? screen.width
                             : screen.edge(modelData.iColumn + 1, screen.page.iColumnCount, screen.width) - x - 1
                height: alone ? screen.height
                              : screen.edge(modelData.iRow + 1, screen.page.iRowCount, screen.height) - y - 1
                cellSize: alone ? Qt.size(width, height)
                                : Qt.size((screen.width + 1) / screen.page.iColumnCount - 1,
                                          (screen.height + 1) / screen.page.iRowCount - 1)
                view: modelData.view
                topInset: y === 0 && height > 4 * bar.extent ? bar.extent : 0
                onSelectRequested: screen.page.SelectDevice(modelData)
                Keys.onMenuPressed: screen.page.SelectDevice(modelData)
            }
        }
    }
    ViewingBar {
        x: Theme.unit
        y: Theme.unit
        viewing: screen.page

        IconButton {
            objectName: "abbBack"
            glyph: screen.page.cellAlone ? "grid_view" : "arrow_back"
            text: Strings.get("back")
            onClicked: screen.page.abbBack_Click()
        }
    }
    ViewingBar {
        id: bar

        objectName: "commandBar"
        x: screen.width - width - Theme.unit
        y: Theme.unit
        viewing: screen.page

        IconButton {
            objectName: "abbSetting"
            glyph: "edit"
            text: Strings.get("edit")
            onClicked: screen.page.abbSetting_Click()
        }
        IconButton {
            objectName: "abbConfigManagement"
            glyph: "dashboard"
            text: Strings.get("manage")
            onClicked: screen.page.abbConfigManagement_Click()
        }
        IconButton {
            objectName: "abbSnapshot"
            glyph: "photo_camera"
            text: Strings.get("snapshot")
            onClicked: screen.page.abbSnapshot_Click()
        }
        IconButton {
            objectName: "abbRecord"
            visible: !screen.page.bRecording
            glyph: "fiber_manual_record"
            text: Strings.get("record_video")
            onClicked: screen.page.abbRecord_Click()
        }
        IconButton {
            objectName: "abbStopRecording"
            visible: screen.page.bRecording
            ink: Theme.danger
            glyph: "stop"
            text: Strings.get("stop")
            onClicked: screen.page.abbStopRecording_Click()
        }
        IconButton {
            objectName: "abbMuteAll"
            glyph: "volume_off"
            text: Strings.get("mute_all")
            onClicked: screen.page.abbMuteAll_Click()
        }
        IconButton {
            objectName: "abtbVideoInfo"
            active: screen.page.bShowVideoInfo
            glyph: "info_outline"
            text: Strings.get("video_info")
            onClicked: screen.page.abtbVideoInfo_Click()
        }
        IconButton {
            objectName: "abbEmailLog"
            glyph: "mail_outline"
            text: Strings.get("send_log")
            onClicked: screen.page.abbEmailLog_Click()
        }
        PTZGestureButton {
            viewing: screen.page
        }
        FullScreenButton {
            viewing: screen.page
        }
    }
    Card {
        anchors.fill: recordingStatus
        anchors.margins: -Theme.unit
        visible: recordingStatus.visible
        color: Theme.overlay
    }
    Label {
        id: recordingStatus

        objectName: "tbRecordingStatus"
        anchors.top: bar.bottom
        anchors.left: parent.left  // the cells show their own status at the right
        anchors.topMargin: Theme.gap
        anchors.leftMargin: Theme.gap
        visible: screen.page.bRecording
        text: screen.page.sRecordingStatus
        color: Theme.danger
    }
    CellChoice {
        page: screen.page
    }
    TextForEmailPanel {
        model: screen.page.ucTextForEmail
    }
}
