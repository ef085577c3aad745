import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Home

// The rail that leads to the other pages.
Rectangle {
    id: hub

    required property MainPage page

    width: column.width + 2 * Theme.unit
    color: Theme.surface

    ColumnLayout {
        id: column

        x: Theme.unit
        y: 10
        width: hub.page.bShowMenu ? Math.max(176, implicitWidth) : Theme.touch
        height: hub.height - y - Theme.unit
        spacing: Theme.half

        RowLayout {
            Layout.bottomMargin: Theme.gap
            spacing: Theme.half

            IconButton {
                objectName: "btMenu"
                glyph: "menu"
                text: Strings.get("menu")
                onClicked: hub.page.btClick(objectName)
            }
            Logo {
                visible: hub.page.bShowMenu
                size: 24
            }
            Heading {
                visible: hub.page.bShowMenu
                leftPadding: Theme.half
                text: "Kestrove"
                wrapMode: Text.NoWrap
            }
        }
        HubButton {
            objectName: "btMultiView"
            page: hub.page
            glyph: "grid_view"
            text: Strings.get("multi_view")
        }
        HubButton {
            objectName: "btSequenceView"
            page: hub.page
            glyph: "slideshow"
            text: Strings.get("sequence_view")
        }
        HubButton {
            objectName: "btMediaFiles"
            page: hub.page
            glyph: "video_library"
            text: Strings.get("media_files")
            detail: hub.page.sMediaFileStorageLocation
        }
        Item {
            Layout.fillHeight: true
        }
        HubButton {
            objectName: "btSettings"
            page: hub.page
            glyph: "settings"
            text: Strings.get("settings")
        }
        HubButton {
            objectName: "btShare"
            visible: hub.page.bShareOffered
            page: hub.page
            glyph: "share"
            text: Strings.get("share")
        }
        HubButton {
            objectName: "btHelp"
            visible: hub.page.bHelpOffered
            page: hub.page
            glyph: "help_outline"
            text: Strings.get("help")
        }
        HubButton {
            objectName: "btAbout"
            page: hub.page
            glyph: "info_outline"
            text: Strings.get("about")
        }
    }
}
