import QtQuick
import QtQuick.Layouts
import Kestrove.CameraView
import Kestrove.Controls

// Asks for the media profile. In a small cell it shrinks as a whole, so that its buttons stay within reach.
Scrim {
    id: panel

    required property ProfileChooser chooser

    objectName: "gridProfiles"
    Keys.onEscapePressed: chooser.btMediaProfileCancel_Click()

    Card {
        anchors.centerIn: parent
        width: Math.max(220, Math.min(400, panel.width - 2 * Theme.unit))
        height: column.implicitHeight + 2 * column.y
        scale: Math.min(1, panel.width / width, panel.height / height)

        ColumnLayout {
            id: column

            x: y
            y: panel.height < 200 ? Theme.unit : Theme.gap
            width: parent.width - 2 * x
            spacing: y / 2

            Paragraph {
                text: Strings.get("select_a_media_profile_")
                font.weight: Font.DemiBold
            }
            Picker {
                objectName: "cbMediaProfiles"
                visible: !panel.chooser.bSupportMedia2
                model: panel.chooser.MediaProfiles
                index: panel.chooser.MediaProfileSelected
                onPicked: chosen => panel.chooser.MediaProfileSelected = chosen
            }
            Picker {
                objectName: "cbMedia2Profiles"
                visible: panel.chooser.bSupportMedia2
                model: panel.chooser.Media2Profiles
                index: panel.chooser.Media2ProfileSelected
                onPicked: chosen => panel.chooser.Media2ProfileSelected = chosen
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.unit

                TextButton {
                    objectName: "btMediaProfileOK"
                    primary: true
                    text: Strings.get("ok")
                    onClicked: panel.chooser.btMediaProfileOK_Click()
                }
                TextButton {
                    objectName: "btMediaProfileCancel"
                    text: Strings.get("cancel")
                    onClicked: panel.chooser.btMediaProfileCancel_Click()
                }
            }
        }
    }
}
