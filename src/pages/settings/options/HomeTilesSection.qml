import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Settings

Section {
    id: section

    required property StoredOptions options

    title: Strings.get("home_page")

    Picker {
        objectName: "cbTileSize"
        label: Strings.get("tile_size_")
        model: section.options.listTileSize
        index: section.options.tileSize
        onPicked: chosen => section.options.tileSize = chosen

        Hint {
            text: Strings.get("note_option_bigger_is_applicable_only_to_the_landscape_orientation_")
        }
    }
    Toggle {
        objectName: "cbShowTileCaption"
        text: Strings.get("show_tile_caption_")
        checked: section.options.bShowTileCaption
        onToggled: section.options.bShowTileCaption = checked
    }
    Paragraph {
        text: Strings.get("home_page_tile_update_interval_second_")
    }
    RowLayout {
        spacing: Theme.gap

        TileIntervalBox {
            objectName: "tbWiFiTileUpdateInterval"
            Layout.preferredWidth: Theme.columnWidth
            Layout.alignment: Qt.AlignTop
            label: Strings.get("wifi_connection_")
            seconds: section.options.iWiFiTileUpdateInterval
            refusal: section.options.sWiFiTileIntervalRefusal
            onEntered: typed => section.options.tbWiFiTileUpdateInterval_Entered(typed)
        }
        TileIntervalBox {
            objectName: "tbCellularTileUpdateInterval"
            Layout.preferredWidth: Theme.columnWidth
            Layout.alignment: Qt.AlignTop
            label: Strings.get("mobile_connection_")
            seconds: section.options.iCellularTileUpdateInterval
            refusal: section.options.sCellularTileIntervalRefusal
            onEntered: typed => section.options.tbCellularTileUpdateInterval_Entered(typed)
        }
    }
    Hint {
        text: Strings.get("note_interval_0_disables_tile_updating_")
    }
}
