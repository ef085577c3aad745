import QtQuick
import Kestrove.Controls
import Kestrove.Explore

PageScreen {
    id: screen

    required property EditVideoEncoderConfiguration page

    title: Strings.get("video_encoder_configuration")
    actions: [
        TextButton {
            objectName: "abbCancel"
            text: Strings.get("cancel")
            onClicked: screen.page.GoBack()
        },
        TextButton {
            objectName: "abbSave"
            primary: true
            text: Strings.get("save")
            onClicked: screen.page.abbSave_Click()
        }
    ]

    Form {
        anchors.fill: parent

        Section {
            Picker {
                objectName: "cbResolutions"
                label: Strings.get("resolution")
                model: screen.page.listResolutions
                index: screen.page.iResolutionSelected
                onPicked: chosen => screen.page.iResolutionSelected = chosen
            }
            EncoderSlider {
                objectName: "sliderQuality"
                label: Strings.get("quality")
                from: screen.page.dMinQuality
                to: screen.page.dMaxQuality
                value: screen.page.dQuality
                onMoved: chosen => screen.page.dQuality = chosen
            }
            EncoderSlider {
                objectName: "sliderFrameRate"
                label: Strings.get("frames_per_second")
                from: screen.page.iMinFrameRate
                to: screen.page.iMaxFrameRate
                value: screen.page.iFrameRate
                // A step can come out a hair below its whole number.
                onMoved: chosen => screen.page.iFrameRate = Math.round(chosen)
            }
        }
    }
    UCProgress {
        objectName: "tbStatus"
        bVisible: screen.page.bStatusVisible
        sText: screen.page.sStatus
    }
}
