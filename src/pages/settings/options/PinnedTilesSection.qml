import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Settings

Section {
    id: section

    required property SettingsPage page
    readonly property StoredOptions options: page.options

    title: Strings.get("start_screen_kestrove_tile_update")

    Toggle {
        objectName: "tsWiFiStartScreenTileUpdate"
        text: Strings.get("wifi_connection_")
        checked: section.options.bWiFiStartScreenTileUpdate
        onToggled: section.options.bWiFiStartScreenTileUpdate = checked
    }
    Toggle {
        objectName: "tsCellularStartScreenTileUpdate"
        text: Strings.get("mobile_connection_")
        checked: section.options.bCellularStartScreenTileUpdate
        onToggled: section.options.bCellularStartScreenTileUpdate = checked
    }
    RowLayout {
        Layout.minimumHeight: Theme.touch
        spacing: Theme.gap

        Paragraph {
            text: Strings.get("permission_to_update_active_tile_in_the_background_")
        }
        Label {
            objectName: "tbBackgroundTaskPermission"
            text: section.options.sBackgroundTaskPermission
            color: Theme.textDim
        }
    }
    TextButton {
        id: showLog

        objectName: "tbStartScreenUpdateLog"
        checkable: true
        glyph: checked ? "expand_less" : "expand_more"
        text: Strings.get("start_screen_tile_update_log")
        onToggled: {
            if (checked)
                section.page.tbStartScreenUpdateLog_Checked();
        }
    }
    SelectableText {
        objectName: "tbTileUpdateLog"
        visible: showLog.checked
        text: section.page.sStartScreenUpdateLog.trim() || Strings.get("the_tiles_have_not_been_updated_yet_")
        color: Theme.textDim
    }
}
