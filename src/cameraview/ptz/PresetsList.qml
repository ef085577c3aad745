pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.CameraView
import Kestrove.Controls

Card {
    id: panel

    required property PresetsPanel presets

    objectName: "gridPresets"
    implicitHeight: column.implicitHeight + 2 * Theme.unit
    color: Theme.overlay

    MouseArea {
        anchors.fill: parent  // neither a press nor the wheel is meant for the picture
        onWheel: wheel => wheel.accepted = true
    }
    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Theme.unit

        // A preset can be added whether or not the list is open. Where the heading would squeeze the name box, it
        // stands on a line of its own.
        GridLayout {
            readonly property bool bNarrow: panel.width - heading.implicitWidth - 2 * Theme.touch - 2 * Theme.unit < 160

            columns: bNarrow ? 3 : 4
            columnSpacing: 0
            rowSpacing: 0

            Heading {
                id: heading

                Layout.columnSpan: parent.bNarrow ? 3 : 1
                visible: panel.presets.bPresetsExpanded
                leftPadding: Theme.unit
                rightPadding: Theme.unit
                wrapMode: Text.NoWrap
                text: Strings.get("presets_")
            }
            TextBox {
                objectName: "tbNewPresetName"
                Layout.fillWidth: true
                placeholder: Strings.get("new_preset_name")
                value: panel.presets.sNewPresetName
                onCommitted: text => panel.presets.sNewPresetName = text
                onAccepted: panel.presets.btAddPreset_Click()
                onTextChanged: if (text !== panel.presets.sNewPresetName)
                    panel.presets.tbNewPresetName_TextChanged()
            }
            IconButton {
                objectName: "btAddPreset"
                glyph: "add"
                text: Strings.get("add")
                onClicked: panel.presets.btAddPreset_Click()
            }
            IconButton {
                objectName: active ? "btPresetsClose" : "btPresets"
                active: panel.presets.bPresetsExpanded
                glyph: active ? "expand_more" : "expand_less"
                text: Strings.get("presets_")
                onClicked: panel.presets.btPreset_Click()
            }
        }
        Form {
            objectName: "listBoxPresets"
            visible: panel.presets.bPresetsExpanded
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            margin: 0
            spacing: 0

            Repeater {
                model: panel.presets.names

                RowLayout {
                    id: row

                    required property int index
                    required property string modelData

                    objectName: "preset" + index
                    spacing: 0

                    ListRow {
                        objectName: "btPresetSelected"
                        horizontalPadding: Theme.unit
                        filled: false
                        text: row.modelData
                        onClicked: panel.presets.btPresetSelected_Click(row.index)
                    }
                    IconButton {
                        objectName: "btModifyPreset"
                        glyph: "edit"
                        text: Strings.get("modify_this_preset_with_the_current_ptz_position_")
                        onClicked: panel.presets.btModifyPreset_Click(row.index)
                    }
                    IconButton {
                        objectName: "btDeletePreset"
                        glyph: "delete"
                        text: Strings.get("delete_this_preset_")
                        onClicked: panel.presets.btDeletePreset_Click(row.index)
                    }
                }
            }
        }
        RowLayout {
            objectName: "spSavePreset"
            visible: panel.presets.bShowPresetModificationDialog
            spacing: 0

            TextBox {
                objectName: "tbPresetNameModified"
                placeholder: Strings.get("new_preset_name")
                value: panel.presets.sPresetNameModified
                onCommitted: text => panel.presets.sPresetNameModified = text
                onAccepted: panel.presets.abbPresetSaveOK_Click()
            }
            IconButton {
                objectName: "abbPresetSaveOK"
                glyph: "check"
                text: Strings.get("ok")
                onClicked: panel.presets.abbPresetSaveOK_Click()
            }
            IconButton {
                objectName: "abbPresetSaveCancel"
                glyph: "close"
                text: Strings.get("cancel")
                onClicked: panel.presets.abbPresetSaveCancel_Click()
            }
        }
    }
}
