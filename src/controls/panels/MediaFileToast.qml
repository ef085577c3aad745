import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// Shows a `UserControlMediaFileToastNotification`. Its owner anchors it.
Card {
    id: toast

    required property UserControlMediaFileToastNotification model

    visible: model.bShow
    width: Math.min(420, parent ? parent.width - 2 * Theme.unit : 0)
    height: row.implicitHeight + 2 * Theme.unit
    color: Theme.raised
    border.color: Theme.outline

    RowLayout {
        id: row

        x: Theme.unit
        y: Theme.unit
        width: toast.width - 2 * Theme.unit
        spacing: Theme.unit

        Pressable {
            objectName: picture.bEmpty ? "imageLogo" : "imageThumbnail"
            tip: toast.model.bHasFile ? Strings.get("open") : ""
            padding: Theme.half
            onClicked: toast.model.OnTapped()
            contentItem: Item {
                implicitWidth: picture.bEmpty ? logo.size : 96
                implicitHeight: picture.bEmpty ? logo.size : 54

                Logo {
                    id: logo

                    anchors.centerIn: parent
                    visible: picture.bEmpty
                }
                StillImage {
                    id: picture

                    anchors.fill: parent
                    image: toast.model.thumbnail
                }
            }
        }
        ColumnLayout {
            spacing: 2

            Paragraph {
                objectName: "tbToastTitle"
                text: toast.model.sTitle
                font.weight: Font.DemiBold
            }
            Hint {
                objectName: "tbToastContent"
                text: toast.model.sContent
                maximumLineCount: 10
                elide: Text.ElideRight
            }
        }
        IconButton {
            Layout.alignment: Qt.AlignTop
            glyph: "close"
            text: Strings.get("close")
            onClicked: toast.model.OnClick()
        }
    }
}
