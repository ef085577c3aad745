pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Setup

// What an ONVIF device has told about itself, and the choice among its profiles.
Section {
    id: section

    required property AddEditDevice page

    objectName: "spDeviceInfo"
    title: Strings.get("device_information")

    GridLayout {
        objectName: "gridDeviceInfo"
        columns: 2
        columnSpacing: Theme.wide

        Repeater {
            model: section.page.setup.deviceInfo

            Paragraph {
                required property int index
                required property string modelData

                Layout.fillWidth: index % 2 === 1
                text: modelData
                color: index % 2 === 1 ? Theme.text : Theme.textDim
            }
        }
    }
    ColumnLayout {
        objectName: "gridProfilesContainer"
        visible: section.page.setup.bIsONVIFNVT
        spacing: section.spacing

        RowLayout {
            Picker {
                objectName: section.page.setup.bSupportMedia2 ? "cbMediaProfile" : "cbProfile"
                label: Strings.get("media_profile")
                model: section.page.setup.profiles
                index: section.page.setup.iProfile
                onPicked: index => section.page.setup.listPickerMediaProfile_SelectionChanged(index)
            }
            IconButton {
                objectName: "btMediaProfileEdit"
                Layout.alignment: Qt.AlignBottom
                visible: section.page.form.bEditMode && !section.page.setup.bSupportMedia2
                glyph: "edit"
                text: Strings.get("edit")
                onClicked: section.page.btMeidaProfileEdit_Click()
            }
        }
        AddressRow {
            label: Strings.get("web_page")
            address: section.page.setup.sWebURL

            IconButton {
                objectName: "btOpenWebURL"
                glyph: "open_in_new"
                text: Strings.get("open")
                onClicked: section.page.links.btOpenWebURL_Click()
            }
            IconButton {
                objectName: "btCopyWebURL"
                glyph: "content_copy"
                text: Strings.get("copy")
                onClicked: section.page.links.btCopyWebURL_Click()
            }
        }
        AddressRow {
            label: "RTSP"
            address: section.page.test.sRTSPURL

            IconButton {
                objectName: "btCopyRTSPURL"
                glyph: "content_copy"
                text: Strings.get("copy")
                onClicked: section.page.links.btCopyRTSURL_Click()
            }
        }
        AddressRow {
            label: Strings.get("snapshot")
            address: section.page.setup.sONVIFSnapshotURL

            IconButton {
                objectName: "btOpenONVIFSnapshotURL"
                glyph: "open_in_new"
                text: Strings.get("open")
                onClicked: section.page.links.btOpenONVIFSnapshotURL_Click()
            }
            IconButton {
                objectName: "btONVIFSnapshotURL"
                glyph: "content_copy"
                text: Strings.get("copy")
                onClicked: section.page.links.btONVIFSnapshotURL_Click()
            }
        }
    }
}
