import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Settings

PageScreen {
    id: screen

    required property SettingsPage page
    readonly property StoredOptions options: page.options

    title: Strings.get("settings")

    Form {
        anchors.fill: parent

        Section {
            title: Strings.get("general")

            Picker {
                objectName: "cbLanguages"
                label: Strings.get("language")
                model: screen.page.language.ocLanguages
                index: screen.page.language.languageSelected
                onPicked: chosen => screen.page.language.Cb_SelectionChanged(chosen)
            }
            Toggle {
                objectName: "cbStartWithMultiView"
                text: Strings.get("start_app_with_multi_view")
                checked: screen.options.bStartWithMultiView
                onToggled: screen.options.bStartWithMultiView = checked
            }
            Toggle {
                objectName: "cbRestartAppWithInterval"
                text: Strings.get("restart_app_with_interval")
                checked: screen.options.bRestartAppWithInterval
                onToggled: screen.options.bRestartAppWithInterval = checked
            }
            RowLayout {
                spacing: Theme.unit

                NumberBox {
                    objectName: "tbRestartAppIntervalMin"
                    Layout.maximumWidth: 3 * Theme.touch
                    placeholder: Strings.get("minute")
                    options: screen.options
                    number: screen.options.iRestartAppIntervalMin
                    onEntered: typed => screen.options.iRestartAppIntervalMin = typed
                }
                Paragraph {
                    text: Strings.get("minute")
                }
            }
            Hint {
                text: Strings.get("this_is_useful_for_addressing_a_memory_leakage_issue_on_some_pcs_")
            }
            Toggle {
                objectName: "cbAutoStart"
                text: Strings.get("start_automatically_at_system_startup")
                checked: screen.page.autoStart.bAutoStart
                onToggled: screen.page.autoStart.bAutoStart = checked
            }
            Hint {
                text: Strings.get("please_note_that_the_app_will_be_minimized_by_windows_when_it_is_started_from_the_background_you_will_need_to_click_its_icon_on_the_task_bar_to_bring_it_to_the_front_")
            }
            TextButton {
                objectName: "btAlternativeWay"
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth)
                glyph: "help_outline"
                text: Strings.get("alternative_way_to_start_the_app_at_system_startup")
                onClicked: screen.page.autoStart.ShowAlternativeWay()
            }
        }

        RecordingSection {
            page: screen.page
        }
        HomeTilesSection {
            options: screen.options
        }
        PinnedTilesSection {
            page: screen.page
        }

        Section {
            title: Strings.get("import_and_export")

            GridLayout {
                columns: 2
                rowSpacing: Theme.unit
                columnSpacing: Theme.unit

                TransferButton {
                    objectName: "btExport"
                    glyph: "file_upload"
                    text: Strings.get("export_device_list")
                    onClicked: screen.page.cameraExport.btExport_Click()
                }
                TransferButton {
                    objectName: "btImport"
                    glyph: "file_download"
                    text: Strings.get("import_device_list")
                    onClicked: screen.page.btImport_Click()
                }
                TransferButton {
                    objectName: "btExportMultiview"
                    glyph: "file_upload"
                    text: Strings.get("export_multi_views")
                    onClicked: screen.page.btExportMultiview_Click()
                }
                TransferButton {
                    objectName: "btImportMultiview"
                    glyph: "file_download"
                    text: Strings.get("import_multi_views")
                    onClicked: screen.page.btImportMultiview_Click()
                }
            }
        }
    }

    DeviceSelection {
        model: screen.page.cameraExport
    }

    // Equal preferred widths share a row evenly.
    component TransferButton: TextButton {
        Layout.fillWidth: true
        Layout.preferredWidth: Theme.columnWidth
    }
}
