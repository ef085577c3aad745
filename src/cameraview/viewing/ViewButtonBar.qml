import QtQuick
import Kestrove.CameraView
import Kestrove.Controls

// Everything that can be done to the camera on screen.
CommandBar {
    id: bar

    required property UserControlDeviceView view

    objectName: "spButtons"
    onHoveredChanged: hovered ? view.controlLayer.StackPanel_PointerEntered() : view.controlLayer.StackPanel_PointerExited()

    CellAloneButton {
        view: bar.view
    }
    IconButton {
        objectName: "buttonStretch"
        glyph: "aspect_ratio"
        text: Strings.get("change_stretch_mod")
        onClicked: bar.view.picture.buttonStretch_Click()
    }
    IconButton {
        objectName: "btPausePlay"
        glyph: bar.view.picture.sPausePlayButtonSymbol
        text: bar.view.picture.sPausePlay
        active: bar.view.picture.bIsPausing
        onClicked: bar.view.picture.btPausePlay_Click()
    }

    TalkButton {
        talk: bar.view.talk
    }

    RecordingButtons {
        recording: bar.view.recording
    }
    IconButton {
        objectName: "abbSnapshot"
        glyph: "photo_camera"
        text: Strings.get("snapshot")
        onClicked: bar.view.snapshots.abbSnapshot_Click()
    }
    IconButton {
        objectName: "btRefresh"
        glyph: "refresh"
        text: Strings.get("refresh")
        onClicked: bar.view.btRefresh_Click()
    }

    IconButton {
        objectName: "btCustomCommands"
        glyph: "code"
        text: Strings.get("custom_commands")
        onClicked: bar.view.commands.btCustomCommands_Click()
    }
    IconButton {
        objectName: "btQuarnel"
        visible: bar.view.shared.bIsQuarnel && (!bar.view.shared.bMultiView || bar.view.shared.bFullScreen)
        glyph: "smartphone"
        text: Strings.get("phone_camera_controls")
        onClicked: bar.view.phone.btQuarnel_Click()
    }

    Row {
        IconButton {
            objectName: "abbAudio"
            glyph: bar.view.sound.sAudioButtonGlyph
            text: bar.view.sound.sAudioLabel
            ink: bar.view.sound.bIsMuted ? Theme.text : Theme.good
            onClicked: bar.view.sound.abbAudio_Click()
        }
        ValueSlider {
            objectName: "sliderVolume"
            width: 2 * Theme.touch
            rightPadding: Theme.unit
            stepSize: 0.05
            value: bar.view.sound.fVolume
            Accessible.name: Strings.get("volume")
            onMoved: bar.view.sound.fVolume = value
        }
    }
}
