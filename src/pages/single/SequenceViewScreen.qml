import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Single

SingleCameraLayout {
    id: screen

    required property SequenceView page

    host: page
    commands: IconButton {
        objectName: "abbSettings"
        glyph: "timer"
        text: Strings.get("settings")
        onClicked: screen.page.abbSettings_Click()
    }

    Card {
        anchors.fill: emptyState
        anchors.margins: -Theme.wide
        visible: emptyState.visible
    }
    EmptyState {
        id: emptyState

        anchors.centerIn: parent
        visible: screen.page.bNoCamera
        glyph: "videocam_off"
        text: Strings.get("the_sequence_shows_the_active_cameras_")
    }
    Scrim {
        objectName: "gridSettings"
        visible: screen.page.bShowSettings
        onVisibleChanged: if (visible) interval.edit()

        Section {
            anchors.centerIn: parent
            width: 320
            title: Strings.get("settings")

            TextBox {
                id: interval

                objectName: "tbInterval"
                label: Strings.get("interval_second_")
                value: screen.page.iIntervalS.toString()
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator {
                    regularExpression: /[0-9]*/
                }
                onCommitted: text => screen.page.tbInterval_Committed(text)
                onAccepted: screen.page.buttonSettingsAccept_Click()
            }
            TextButton {
                objectName: "buttonSettingsAccept"
                Layout.alignment: Qt.AlignRight
                primary: true
                text: Strings.get("ok")
                onClicked: screen.page.buttonSettingsAccept_Click()
            }
        }
    }
}
