import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Home

// A camera's latest picture over its caption. Without the caption, the dot and the menu button lie on the picture.
Card {
    id: tile

    required property DeviceItem item

    signal menuRequested(Item button)

    Rectangle {
        width: tile.width
        height: tile.item.bShowCaption ? caption.y : tile.height
        color: Theme.raised
        clip: true

        Glyph {
            anchors.centerIn: parent
            visible: picture.bEmpty
            name: tile.item.bAccessControl ? "meeting_room" : "videocam"
            size: 56
            color: Theme.textDisabled
        }
        StillImage {
            id: picture

            objectName: "imgSnapshot"
            anchors.fill: parent
            anchors.margins: Math.min(0, tile.item.iImageMargin)
            image: tile.item.bmp
            bCrop: true
        }
        // Why there is no new picture, whole: the caption's line would cut it short.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: notice.implicitHeight + 2 * Theme.unit
            visible: tile.item.bNotice && tile.item.bShowCaption
            color: Theme.overlay

            Label {
                id: notice

                objectName: "tbNotice"
                anchors.fill: parent
                anchors.margins: Theme.unit
                text: tile.item.sStatus
                color: Theme.textDim
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
                maximumLineCount: 5
            }
        }
    }
    // Rounds the picture's corners, which the software renderer cannot clip.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -border.width
        radius: tile.radius + border.width
        color: "transparent"
        border.width: Theme.half
        border.color: Theme.background
    }
    Card {
        anchors.fill: caption
        anchors.leftMargin: -Theme.half
        visible: !tile.item.bShowCaption
        color: Theme.overlay
    }
    RowLayout {
        id: caption

        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Theme.half
        anchors.bottomMargin: tile.item.bShowCaption ? 0 : Theme.half
        width: tile.item.bShowCaption ? tile.width - Theme.unit : implicitWidth
        height: tile.item.bShowCaption ? 56 : Theme.touch
        spacing: 0

        Rectangle {
            objectName: "dotStatus"
            Layout.margins: Theme.unit
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
            color: [Theme.good, Theme.danger, Theme.textDisabled][tile.item.brushStatus]
        }
        ColumnLayout {
            visible: tile.item.bShowCaption
            Layout.leftMargin: 2
            spacing: 2

            Label {
                objectName: "tbName"
                Layout.fillWidth: true
                text: tile.item.sName
                font.weight: Font.DemiBold
            }
            RowLayout {
                spacing: Theme.unit

                Hint {
                    objectName: "tbType"
                    Layout.fillWidth: false
                    text: tile.item.sType
                    wrapMode: Text.NoWrap
                }
                Label {
                    id: status

                    objectName: "tbStatus"
                    Layout.fillWidth: true
                    visible: !tile.item.bNotice
                    text: tile.item.sStatus
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSmall
                    maximumLineCount: 1

                    HoverHandler {
                        onHoveredChanged: Tips.offer(status, hovered && status.truncated ? status.text : "")
                    }
                }
            }
        }
        IconButton {
            id: menuButton

            objectName: "btTileMenu"
            glyph: "more_vert"
            text: Strings.get("options")
            focusPolicy: Qt.NoFocus  // the keyboard has the menu key
            onClicked: tile.menuRequested(menuButton)
        }
    }
}
