import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Explore

PageScreen {
    id: screen

    required property MediaProfileEditor page

    title: Strings.get("media_profile") + (page.sProfileName ? ": " + page.sProfileName : "")

    Form {
        objectName: "ContentPanel"
        anchors.fill: parent

        Hint {
            text: Strings.get("a_choice_is_applied_to_the_camera_at_once_")
        }
        Section {
            ConfigurationPicker {
                objectName: "listPickerVideoSourceConfigurations"
                label: Strings.get("video_source_configuration")
                configurations: screen.page.listVideoSourceConfigurations
            }
            RowLayout {
                spacing: Theme.unit

                ConfigurationPicker {
                    objectName: "listPickerVideoEncoderConfigurations"
                    label: Strings.get("video_encoder_configuration")
                    configurations: screen.page.listVideoEncoderConfigurations
                }
                TextButton {
                    objectName: "abbVideoEncoderConfigurationEdit"
                    Layout.alignment: Qt.AlignBottom
                    glyph: "edit"
                    text: Strings.get("edit")
                    onClicked: screen.page.abbVideoEncoderConfigurationEdit_Click()
                }
            }
        }
        Section {
            ConfigurationPicker {
                objectName: "listPickerAudioSourceConfigurations"
                label: Strings.get("audio_source_configuration")
                configurations: screen.page.listAudioSourceConfigurations
            }
            ConfigurationPicker {
                objectName: "listPickerAudioEncoderConfigurations"
                label: Strings.get("audio_encoder_configuration")
                configurations: screen.page.listAudioEncoderConfigurations
            }
            ConfigurationPicker {
                objectName: "listPickerAudioDecoderConfigurations"
                label: Strings.get("audio_decoder_configuration")
                configurations: screen.page.listAudioDecoderConfigurations
            }
            Hint {
                text: Strings.get("audio_decoders_are_listed_for_information_only_")
            }
        }
        Section {
            ConfigurationPicker {
                objectName: "listPickerMetadataConfigurations"
                label: Strings.get("metadata_configuration")
                configurations: screen.page.listMetadataConfigurations
            }
        }
    }
    UCProgress {
        objectName: "tbStatus"
        bVisible: screen.page.bStatusVisible
        sText: screen.page.sStatus
    }
}
