// Qt 6.4 cannot load bound components, so those in here find the ids through their context.
// qmllint disable unqualified
import QtQuick
import Kestrove.CameraView
import Kestrove.Controls
import Kestrove.Playback

// Shows a `UserControlDeviceView`. A wall has dozens, so whatever is not on screen is not loaded.
FocusScope {
    id: root

    required property UserControlDeviceView view
    // The room that the host's own bar takes at the top.
    property real topInset: 0
    // What the overlays are sized by. A wall gives all of its cells the same, as they differ by a pixel at most.
    property size cellSize: Qt.size(width, height)

    // The view was held or right-clicked.
    signal selectRequested

    objectName: "LayoutRoot"
    clip: true
    Accessible.role: Accessible.Pane
    Accessible.name: view.shared.sDeviceName
    activeFocusOnTab: view.shared.bHasCamera || activeFocus
    // The buttons must be there before Tab can go to them.
    Keys.onTabPressed: event => {
        view.controlLayer.LayoutRoot_Tapped();
        event.accepted = false;
    }
    Keys.onReleased: event => {
        if (!event.isAutoRepeat && !(event.modifiers & Qt.AltModifier) && !Shell.isEditingText())
            view.ptz.KeyUp(event.key, 0.1);
    }
    onActiveFocusChanged: if (activeFocus) view.controlLayer.LayoutRoot_Tapped()
    onWidthChanged: settled.start()
    onHeightChanged: settled.start()
    onYChanged: settled.start()
    onViewChanged: {
        if (view)
            view.shared.ShowOn(gridVideo);
        settled.start();
    }
    Component.onCompleted: view.shared.ShowOn(gridVideo)

    Connections {
        target: root.view.shared

        function onCameraChanged(): void {
            root.view.shared.ShowOn(gridVideo);
        }
    }
    // Tells the size once the layout has settled.
    Timer {
        id: settled

        interval: 1
        running: true
        onTriggered: root.view.layout.UserControlDeviceView_SizeChanged(Qt.size(root.width, root.height),
                                                                        root.Window.height - root.mapToItem(null, 0, root.height).y)
    }
    HoverHandler {
        // Qt repeats the last position whenever the picture changes.
        property point last

        onHoveredChanged: hovered ? root.view.LayoutRoot_PointerEntered() : root.view.controlLayer.LayoutRoot_PointerExited()
        onPointChanged: {
            if (hovered && (point.position.x !== last.x || point.position.y !== last.y))
                root.view.controlLayer.LayoutRoot_PointerMoved();
            last = point.position;
        }
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.video

        TapHandler {
            onTapped: {
                root.forceActiveFocus();
                root.view.controlLayer.LayoutRoot_Tapped();
            }
            onDoubleTapped: root.view.layout.gridVideo_DoubleTapped()
            onLongPressed: root.selectRequested()
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onTapped: root.selectRequested()
        }
    }
    VideoSurface {
        id: gridVideo

        objectName: "gridVideo"
        anchors.fill: parent
        stretch: root.view.picture.ImageStretch
        zoom: root.view.ptz.dScale
        scale: root.view.ptz.dScale
        transform: Translate {
            x: root.view.ptz.translation.x
            y: root.view.ptz.translation.y
        }
    }
    PTZGestures {
        anchors.fill: parent
        ptz: root.view.ptz
    }
    Loader {
        anchors.fill: parent
        active: root.view.shared.bShowStatus || root.view.shared.bInactive
        sourceComponent: ViewStatus {
            shared: root.view.shared
            cell: root.cellSize
        }
    }
    Loader {
        anchors.fill: parent
        anchors.topMargin: root.topInset
        active: root.view.controlLayer.bIsDisplayingControl && root.view.shared.bHasCamera
        // The choice of profile covers the cell, and the keyboard should not reach what it hides.
        visible: !root.view.profiles.bProfileSelecting
        sourceComponent: ViewControls {
            view: root.view
            cellWidth: root.cellSize.width
        }
    }

    // What lies over the picture but clear of the host's bar.
    Item {
        id: layers

        anchors.fill: parent
        anchors.topMargin: root.topInset

        Loader {
            anchors.bottom: parent.bottom
            active: root.view.shared.bConcurrentH264Warning
            sourceComponent: ViewNote {
                objectName: "tbH264Warning"
                room: Qt.size(layers.width, layers.height)
                text: Strings.get("the_app_is_using_a_backup_h_264_h_265_stream_your_device_may_limit_the_number_of_simultaneous_h_264_h_265_streams_please_consider_adding_a_jpeg_encoded_streaming_configuration_for_use_in_multi_view_")
            }
        }
        Loader {
            anchors.fill: parent
            active: root.view.profiles.bProfileSelecting
            sourceComponent: ProfilePanel {
                chooser: root.view.profiles
            }
        }
        Loader {
            active: root.view.information.bShowVideoInfo && root.view.shared.bHasCamera
            sourceComponent: ViewNote {
                objectName: "gridVideoInfo"
                room: Qt.size(layers.width, layers.height)
                text: root.view.information.sVideoInfo
            }
        }

        Column {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Theme.unit
            spacing: Theme.half

            Loader {
                anchors.right: parent.right
                active: root.view.recording.bShowRecordingStatus
                visible: active
                sourceComponent: ActivityBadge {
                    objectName: "borderRecordingStatus"
                    maximumWidth: layers.width - 2 * Theme.unit
                    glyph: "fiber_manual_record"
                    ink: root.view.recording.bIsRecording ? Theme.danger : Theme.textDim
                    text: root.view.recording.sRecordingStatus
                }
            }
            Loader {
                anchors.right: parent.right
                active: root.view.snapshots.bIsTakingSnapshot
                visible: active
                sourceComponent: ActivityBadge {
                    objectName: "spTakingSnapshot"
                    maximumWidth: layers.width - 2 * Theme.unit
                    glyph: "photo_camera"
                    text: Strings.get("taking_a_snapshot_")
                }
            }
        }

        Loader {
            anchors.fill: parent
            active: root.view.commands.bgridCustomCommandsVisible
            sourceComponent: CommandList {
                commands: root.view.commands
            }
        }
        Loader {
            anchors.fill: parent
            active: root.view.commands.bgridNewCustomCommandVisible
            sourceComponent: CommandEditor {
                commands: root.view.commands
            }
        }
        Loader {
            anchors.fill: parent
            active: root.view.phone.bShowQuarnelControlPanel
            sourceComponent: PhoneSheet {
                phone: root.view.phone
            }
        }

        Loader {
            anchors.fill: parent
            active: root.view.ucMediaFileToastNotification.bShow
            sourceComponent: Item {
                MediaFileToast {
                    objectName: "ucMediaFileToastNotification"
                    anchors.top: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.margins: Theme.unit
                    model: root.view.ucMediaFileToastNotification
                }
            }
        }
    }

    // On a wall, this tells which cameras are being heard.
    Rectangle {
        objectName: "borderRoot"
        anchors.fill: parent
        visible: !root.view.sound.bIsMuted
        color: "transparent"
        border.color: Theme.good
        border.width: 2
    }
}
