pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestrove.Controls
import Kestrove.Settings

// The cameras that are about to be exported.
C.Popup {
    id: panel

    required property CameraExport model

    anchors.centerIn: parent
    width: Math.min(Theme.columnWidth, parent.width - 2 * Theme.gap)
    height: Math.min(implicitHeight, parent.height - 2 * Theme.gap)
    padding: Theme.wide
    modal: true
    focus: true
    closePolicy: C.Popup.NoAutoClose
    visible: model.bShowDeviceSelection
    onOpened: ok.forceActiveFocus()

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }
    background: Card {
        border.color: Theme.outline
    }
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
