import QtQuick
import Kestrove.CameraView
import Kestrove.Controls

// Focus and presets at the left of the picture, and the pan, tilt and zoom buttons at its right.
Item {
    id: area

    required property UserControlDeviceView view

    component Bar: CommandBar {
        required property ControlLayer controlLayer

        maximumWidth: Infinity
        onHoveredChanged: hovered ? controlLayer.StackPanel_PointerEntered() : controlLayer.StackPanel_PointerExited()
    }
    component MoveButton: HoldButton {
        required property PTZControl ptz
        property real dPan: 0
        property real dTilt: 0
        property real dZoomRatio: 1

        onHeld: ptz.StartPTZ(dPan, dTilt, dZoomRatio)
        onLetGo: ptz.StopPTZ()
    }

    Bar {
        objectName: "spPTZ"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        controlLayer: area.view.controlLayer
        Keys.onReleased: event => {
            if (!event.isAutoRepeat && !(event.modifiers & Qt.AltModifier))
                area.view.ptz.KeyUp(event.key, 0.2);
            event.accepted = true;
        }

        Grid {
            columns: 3

            MoveButton {
                objectName: "btZoomout"
                ptz: area.view.ptz
                dZoomRatio: 0.8
                glyph: "zoom_out"
                text: Strings.get("zoom_out")
            }
            MoveButton {
                objectName: "btTiltUp"
                ptz: area.view.ptz
                dTilt: 0.2
                glyph: "keyboard_arrow_up"
                text: Strings.get("tilt_up")
            }
            MoveButton {
                objectName: "btZoomin"
                ptz: area.view.ptz
                dZoomRatio: 1.2
                glyph: "zoom_in"
                text: Strings.get("zoom_in")
            }
            MoveButton {
                objectName: "btPanLeft"
                ptz: area.view.ptz
                dPan: 0.2
                glyph: "keyboard_arrow_left"
                text: Strings.get("pan_left")
            }
            IconButton {
                objectName: "ZoomReset"
                glyph: "zoom_out_map"
                text: Strings.get("reset_zoom")
                onClicked: area.view.ptz.ZoomReset_Click()
            }
            MoveButton {
                objectName: "btPanRight"
                ptz: area.view.ptz
                dPan: -0.2
                glyph: "keyboard_arrow_right"
                text: Strings.get("pan_right")
            }
            Item {
                width: Theme.touch
                height: Theme.touch
            }
            MoveButton {
                objectName: "btTiltDown"
                ptz: area.view.ptz
                dTilt: -0.2
                glyph: "keyboard_arrow_down"
                text: Strings.get("tilt_down")
            }
        }
    }
    // The focus button opens the focus controls beside it, in its own bar.
    Bar {
        id: tools

        objectName: "spFocus"
        anchors.bottom: parent.bottom
        maximumWidth: area.width - 3 * Theme.touch - Theme.gap  // wraps before it reaches the pan and tilt buttons
        visible: area.view.shared.bONVIF
        controlLayer: area.view.controlLayer

        IconButton {
            objectName: active ? "btCloseFocus" : "btShowFocus"
            active: area.view.ucFocus.bShowFocus
            glyph: "center_focus_strong"
            text: Strings.get("focus")
            onClicked: active ? area.view.ucFocus.btCloseFocus_Click() : area.view.ucFocus.btShowFocus_Click()
        }
        Row {
            objectName: "ucFocus"
            visible: area.view.ucFocus.bShowFocus

            HoldButton {
                objectName: "btFocusNear"
                glyph: "local_florist"
                text: Strings.get("focus_near")
                onHeld: area.view.ucFocus.btFocus_PointerPressed(false)
                onLetGo: area.view.ucFocus.btFocus_PointerReleased()
            }
            Label {
                height: Theme.touch
                text: Strings.get("focus")
                font.pixelSize: Theme.fontSmall
            }
            HoldButton {
                objectName: "btFocusFar"
                glyph: "landscape"
                text: Strings.get("focus_far")
                onHeld: area.view.ucFocus.btFocus_PointerPressed(true)
                onLetGo: area.view.ucFocus.btFocus_PointerReleased()
            }
            IconButton {
                objectName: "btResetFocus"
                glyph: "hdr_auto"
                text: Strings.get("reset_focus")
                onClicked: area.view.ucFocus.btResetFocus_Click()
            }
            IconButton {
                objectName: "btSimpleFocus"
                visible: area.view.ucFocus.bTechwinVarFocus
                glyph: "filter_center_focus"
                text: Strings.get("simple_focus")
                onClicked: area.view.ucFocus.btSimpleFocus_Click()
            }
        }
    }
    PresetsList {
        anchors.bottom: tools.top
        anchors.bottomMargin: Theme.half
        width: Math.min(360, area.width - 3 * Theme.touch - Theme.gap)
        height: Math.min(implicitHeight, area.view.layout.PresetsControlHeight, tools.y - Theme.half)
        visible: tools.visible && area.view.presets.bPreset
        presets: area.view.presets

        HoverHandler {
            onHoveredChanged: hovered ? area.view.controlLayer.StackPanel_PointerEntered()
                                      : area.view.controlLayer.StackPanel_PointerExited()
        }
    }
}
