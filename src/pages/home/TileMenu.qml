import QtQuick
import Kestrove.Controls
import Kestrove.Home

// The menu of a camera's tile.
PopupMenu {
    id: menu

    required property CameraMenu model

    objectName: "menuFlyoutContext"

    MenuEntry {
        objectName: "tmfActive"
        checkable: true
        checked: menu.model.bActive
        text: Strings.get("active")
        onTriggered: menu.model.tmfActive_Click()
    }
    MenuEntry {
        objectName: "mfiPinLiveTile"
        glyph: "wallpaper"
        text: menu.model.bLiveTile ? Strings.get("remove_from_live_tile")
                                   : Strings.get("set_as_live_tile_back_image")
        onTriggered: menu.model.mfiPinLiveTile_Click()
    }
    MenuEntry {
        objectName: "mfiPinToStart"
        glyph: "push_pin"
        text: menu.model.bPinnedToStart ? Strings.get("unpin_from_start") : Strings.get("pin_to_start")
        onTriggered: menu.model.mfiPinToStart_Click()
    }
    MenuEntry {
        objectName: "mfiStartDevice"
        glyph: "play_circle_outline"
        text: menu.model.bStartDevice ? Strings.get("remove_as_startup_device")
                                      : Strings.get("set_as_startup_device")
        onTriggered: menu.model.mfiStartDevice_Click()
    }
    MenuEntry {
        objectName: "mfiExplore"
        glyph: "explore"
        text: Strings.get("explore")
        enabled: menu.model.bONVIF
        onTriggered: menu.model.mfiExplore_Click()
    }
    MenuEntry {
        objectName: "mfiEdit"
        glyph: "edit"
        text: Strings.get("edit")
        onTriggered: menu.model.mfiEdit_Click()
    }
    MenuEntry {
        objectName: "mfiReboot"
        glyph: "power_settings_new"
        text: Strings.get("reboot")
        enabled: menu.model.bONVIF
        onTriggered: menu.model.MfiReboot_Click()
    }
    MenuEntry {
        objectName: "mfiRetrieveAccessLog"
        glyph: "description"
        text: Strings.get("access_log")
        enabled: menu.model.bONVIF
        onTriggered: menu.model.mfiRetrieveAccessLog_Click()
    }
    MenuEntry {
        objectName: "mfiRetrieveSystemLog"
        glyph: "description"
        text: Strings.get("system_log")
        enabled: menu.model.bONVIF
        onTriggered: menu.model.mfiRetrieveSystemLog_Click()
    }
    MenuEntry {
        objectName: "mfiSoftSetFactoryDefault"
        glyph: "settings_backup_restore"
        text: Strings.get("soft_reset_to_factory_default")
        enabled: menu.model.bONVIF
        onTriggered: menu.model.mfiSoftSetFactoryDefault_Click()
    }
    MenuEntry {
        objectName: "mfihardSetFactoryDefault"
        glyph: "settings_backup_restore"
        text: Strings.get("hard_reset_to_factory_default")
        enabled: menu.model.bONVIF
        onTriggered: menu.model.mfihardSetFactoryDefault_Click()
    }
    MenuEntry {
        objectName: "mfiDelete"
        glyph: "delete"
        text: Strings.get("delete")
        onTriggered: menu.model.mfiDelete_Click()
    }
    MenuEntry {
        objectName: "mfiDeleteAll"
        glyph: "delete_sweep"
        text: Strings.get("delete_all")
        onTriggered: menu.model.mfiDeleteAll_Click()
    }
    MenuEntry {
        objectName: "mfiDeviceRecordings"
        glyph: "video_library"
        text: Strings.get("device_recordings")
        shown: false
        onTriggered: menu.model.mfiDeviceRecordings_Click()
    }
}
