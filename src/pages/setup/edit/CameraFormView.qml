import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Setup

// The entries of the add/edit page: first those that every camera needs.
Form {
    id: view

    required property AddEditDevice page
    readonly property CameraForm entries: page.form
    readonly property bool bUseRTSP: entries.bIsRTSP || page.setup.bIsONVIFNVT

    objectName: "spMain"

    Section {
        TextBox {
            objectName: "tbName"
            label: Strings.get("name_")
            value: view.entries.sName
            onCommitted: text => view.entries.sName = text
        }
        RowLayout {
            TextBox {
                objectName: "tbAddress"
                label: Strings.get("address_")
                placeholder: view.entries.sAddressPlaceHolder
                value: view.entries.sAddress
                onCommitted: text => view.entries.sAddress = text
            }
            IconButton {
                objectName: "btURLLookup"
                Layout.alignment: Qt.AlignBottom
                visible: view.entries.bURLLookupVisible && view.page.links.bLookUpOffered
                glyph: "travel_explore"
                text: Strings.get("url_lookup")
                onClicked: view.page.links.btURLLookup_Click()
            }
        }
        Hint {
            text: view.entries.sAddressExample
        }
        RowLayout {
            spacing: Theme.gap

            TextBox {
                objectName: "tbUserName"
                Layout.preferredWidth: 1
                label: Strings.get("user_name")
                value: view.entries.sUserName
                onCommitted: text => view.entries.sUserName = text
            }
            TextBox {
                objectName: "pbPassword"
                Layout.preferredWidth: 1
                label: Strings.get("password")
                password: true
                value: view.entries.sPassword
                onCommitted: text => view.entries.sPassword = text
            }
        }
        RowLayout {
            visible: view.entries.bIsRTSP

            TextBox {
                objectName: "tbSnapshotAddress"
                label: Strings.get("snapshot_url_optional_")
                value: view.entries.sSnapshotURL
                onCommitted: text => view.entries.sSnapshotURL = text
            }
            IconButton {
                objectName: "btSnapshotURLLookup"
                visible: view.page.links.bLookUpOffered
                Layout.alignment: Qt.AlignBottom
                glyph: "travel_explore"
                text: Strings.get("url_lookup")
                onClicked: view.page.links.btSnapshotURLLookup_Click()
            }
        }
    }
    DeviceSection {
        visible: view.page.setup.bDataRetrieved
        page: view.page
    }
    Section {
        visible: view.bUseRTSP

        Picker {
            objectName: "listPickerTransportProtocol"
            label: Strings.get("transport_protocol")
            model: view.entries.transportProtocols
            index: view.entries.iTransport
            onPicked: index => view.entries.iTransport = index
        }
        Hint {
            text: Strings.get("we_strongly_recommend_rtsp_over_http_i_e_http_tunneled_rtsp_it_has_many_advantages_over_other_transport_protocols_")
                  + " " + Strings.get("if_you_use_the_other_two_protocols_please_make_sure_that_both_the_http_port_and_the_rtsp_port_default_554_are_properly_configured_")
                  + " " + Strings.get("the_rtsp_over_udp_protocol_is_lossy_and_should_be_used_only_as_a_last_resort_")
                  + " " + Strings.get("the_video_test_will_try_to_select_the_best_transport_protocol_for_you_automatically_")
        }
    }
    Section {
        visible: view.entries.bIsONVIF

        Toggle {
            objectName: "cbSlowONVIFRequests"
            text: Strings.get("normal_onvif_setup")
            checked: view.entries.bSlowONVIFRequests
            onToggled: view.entries.bSlowONVIFRequests = checked
        }
        Hint {
            text: Strings.get("onvif_device_setup_without_creating_extra_media_profiles_this_should_be_sufficient_for_most_onvif_devices_")
        }
        Toggle {
            objectName: "cbRTSP_OverwritePort"
            text: Strings.get("overwrite_rtsp_port")
            checked: view.entries.bONVIF_RTSP_OverwritePort
            onToggled: view.entries.bONVIF_RTSP_OverwritePort = checked
        }
        RowLayout {
            visible: view.entries.bONVIF_RTSP_OverwritePort

            TextBox {
                objectName: "tbRTSPPort"
                placeholder: Strings.get("overwrite_rtsp_port")
                inputMethodHints: Qt.ImhDigitsOnly
                value: view.entries.sOverwritePort
                onCommitted: text => view.entries.sOverwritePort = text
            }
            IconButton {
                objectName: "btPortInfotInfo"
                glyph: "info"
                text: Strings.get("help")
                onClicked: view.page.links.btPortInfotInfo_Click()
            }
        }
        Hint {
            text: Strings.get("this_is_normally_used_only_for_wan_access_and_should_be_used_as_a_last_resort_")
                  + " " + Strings.get("kestrove_retrieves_the_port_information_from_your_onvif_device_so_you_normally_do_not_need_to_specify_the_port_")
                  + " " + Strings.get("however_if_you_forward_a_different_port_to_your_camera_s_rtsp_port_e_g_forward_external_port_10554_to_the_camera_s_port_554_you_will_need_to_overwrite_the_rtsp_port_with_the_external_port_number_because_your_onvif_camera_still_tells_kestrove_to_use_its_rtsp_port_e_g_554_it_does_not_know_a_different_port_e_g_10554_has_been_forwarded_to_it_")
        }
    }
    Section {
        visible: !view.entries.bIsQuarnel

        RowLayout {
            TextBox {
                objectName: "tbAudioOutput"
                label: Strings.get("outgoing_audio_url_optional_")
                value: view.entries.sUriAudioOutput
                onCommitted: text => view.entries.sUriAudioOutput = text
            }
            IconButton {
                objectName: "abbTalk"
                Layout.alignment: Qt.AlignBottom
                enabled: !view.page.bTalking
                glyph: "mic"
                text: Strings.get("talk")
                onClicked: view.page.abbTalk_Click()
            }
        }
        RowLayout {
            visible: view.page.bTalking
            spacing: Theme.gap

            Field {
                label: Strings.get("please_speak_to_test_the_outgoing_audio")

                Card {
                    id: meter

                    Layout.fillWidth: true
                    implicitHeight: Theme.unit
                    color: Theme.raised

                    Card {
                        objectName: "pbAudioLevel"
                        width: meter.width * Math.sqrt(view.page.iAudioOutputValue / 32768)
                        height: meter.height
                        color: Theme.good
                    }
                }
            }
            IconButton {
                objectName: "abbCloseAudioTest"
                glyph: "close"
                text: Strings.get("close")
                onClicked: view.page.abbCloseAudioTest_Click()
            }
        }
        Hint {
            text: Strings.get("this_is_the_cgi_url_of_outgoing_audio_i_e_talk_for_those_devices_that_do_not_use_the_onvif_way_of_audio_output_")
                  + Strings.get("the_app_automatically_fills_this_field_for_devices_of_which_we_know_the_outgoing_audio_cgi_url_")
                  + " " + Strings.get("a_typical_cgi_url_is_like_the_following_http_yourdeviceip_httpport_cgi_bin_audio_")
        }
    }
}
