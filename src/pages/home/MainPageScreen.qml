import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Home

FocusScope {
    id: screen

    required property MainPage page

    Hub {
        id: hub

        height: screen.height
        page: screen.page
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: hub.width
        spacing: 0

        Label {
            objectName: "tbPageTitle"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            leftPadding: Theme.wide
            text: Strings.get("onvif_cameras")
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
        }
        TileGrid {
            Layout.fillWidth: true
            Layout.fillHeight: true
            page: screen.page

            Spinner {
                anchors.centerIn: parent
                visible: screen.page.bFirstRunSetup
            }
        }
        RowLayout {
            visible: screen.page.bShowTip
            Layout.margins: Theme.gap
            Layout.leftMargin: Theme.wide
            spacing: Theme.unit

            Glyph {
                name: "info_outline"
                color: Theme.textDim
            }
            Paragraph {
                objectName: "tbTip"
                text: Strings.get("tap_a_tile_to_start_video_")
                color: Theme.textDim
            }
        }
    }
    FeedbackPrompt {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.wide
        model: screen.page.ucFeedbackPrompt
    }
    TextForEmailPanel {
        model: screen.page.menuFlyoutContext.ucTextForEmail
    }
}
