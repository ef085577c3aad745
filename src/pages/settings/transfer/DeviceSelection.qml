pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Settings

// The cameras that are about to be exported.
ModalPopup {
    id: panel

    required property CameraExport model

    width: Math.min(Theme.columnWidth, parent.width - 2 * Theme.gap)
    height: Math.min(implicitHeight, parent.height - 2 * Theme.gap)
    padding: Theme.wide
    visible: model.bShowDeviceSelection
    onOpened: showFocusOn(ok)

    contentItem: ColumnLayout {
        objectName: "gridDeviceSelection"
        spacing: Theme.unit
        Keys.onEscapePressed: panel.model.buttonDeviceSelectionCancel_Click()

        Heading {
            text: Strings.get("export_device_list")
        }
        Hint {
            text: Strings.get("remove_the_devices_that_you_do_not_want_to_export_")
        }
        Form {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            margin: 0
            spacing: 0

            Repeater {
                model: panel.model.listDevices

                RowLayout {
                    id: row

                    required property int index
                    required property var modelData

                    objectName: "device" + index
                    spacing: Theme.gap

                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.sName
                    }
                    Label {
                        text: row.modelData.sType
                        color: Theme.textDim
                    }
                    IconButton {
                        objectName: "btDelete"
                        glyph: "remove_circle_outline"
                        text: Strings.get("leave_out")
                        onClicked: panel.model.btDelete_Click(row.index)
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.unit

            TextButton {
                objectName: "buttonDeviceSelectionCancel"
                text: Strings.get("cancel")
                onClicked: panel.model.buttonDeviceSelectionCancel_Click()
            }
            TextButton {
                id: ok

                objectName: "buttonDeviceSelectionOK"
                primary: true
                text: Strings.get("ok")
                onClicked: panel.model.buttonDeviceSelectionOK_Click()
            }
        }
    }
}
