pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Settings

PageScreen {
    id: screen

    required property ReportDeviceInfo page

    objectName: "gridRoot"
    title: Strings.get("share_device_information")

    Form {
        objectName: "svMain"
        anchors.fill: parent
        visible: !screen.page.bThanking

        Section {
            objectName: "spDeviceReportUni"

            Heading {
                objectName: "tbDeviceReportPormpUni"
                text: Strings.get("could_you_help_everyone_by_reporting_the_brands_and_models_of_your_configured_cameras_")
            }
            Paragraph {
                objectName: "tbDeviceReportNoteUni"
                text: Strings.get("this_information_will_help_us_work_with_the_manufacturers_to_ensure_the_best_support_for_your_cameras_")
                      + " " + Strings.get("please_correct_the_brand_and_model_names_if_they_are_incorrect_")
                color: Theme.textDim
            }
            ButtonRow {
                TextButton {
                    objectName: "btYesUni"
                    primary: true
                    text: Strings.get("yes")
                    onClicked: screen.page.btYesUni_Click()
                }
                TextButton {
                    objectName: "btNoUni"
                    text: Strings.get("no")
                    onClicked: screen.page.btNoUni_Click()
                }
                TextButton {
                    objectName: "btLaterUni"
                    text: Strings.get("later")
                    onClicked: screen.page.btLaterUni_Click()
                }
                TextButton {
                    objectName: "btReportedDevices"
                    glyph: "open_in_new"
                    text: Strings.get("reported_devices")
                    onClicked: screen.page.btReportedDevices_Click()
                }
            }
        }

        Repeater {
            model: screen.page.listDevices

            Section {
                id: row

                required property int index
                required property ReportDeviceViewModel modelData

                objectName: "device" + index
                title: modelData.sName

                RowLayout {
                    spacing: Theme.unit

                    TextBox {
                        objectName: "tbBrand"
                        Layout.preferredWidth: Theme.columnWidth
                        label: Strings.get("brand")
                        value: row.modelData.sBrand
                        onCommitted: typed => row.modelData.sBrand = typed
                    }
                    TextBox {
                        objectName: "tbModel"
                        Layout.preferredWidth: Theme.columnWidth
                        label: Strings.get("model")
                        value: row.modelData.sModel
                        onCommitted: typed => row.modelData.sModel = typed
                    }
                    IconButton {
                        objectName: "btDelete"
                        Layout.alignment: Qt.AlignBottom
                        glyph: "remove_circle_outline"
                        text: Strings.get("leave_out")
                        onClicked: screen.page.btDelete_Click(row.modelData)
                    }
                }
            }
        }
    }

    EmptyState {
        objectName: "tbThankYouUni"
        anchors.centerIn: parent
        visible: screen.page.bThanking
        glyph: "favorite_border"
        text: Strings.get("thank_you")
    }
}
