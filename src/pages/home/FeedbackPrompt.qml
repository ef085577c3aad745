import QtQuick
import Kestrove.Controls
import Kestrove.Home

Section {
    id: prompt

    required property UCFeedbackPrompt model

    objectName: "ucFeedbackPrompt"
    visible: model.bVisible
    width: 360
    border.color: Theme.outline
    title: Strings.get("feedback")
    // A press beside the buttons is not meant for the tile underneath.
    children: MouseArea {
        anchors.fill: parent
        z: -1
    }

    Paragraph {
        text: Strings.get("would_you_like_to_review_this_app_")
    }
    ButtonRow {
        TextButton {
            objectName: "btYes"
            primary: true
            text: Strings.get("yes")
            onClicked: prompt.model.bt_Click(objectName)
        }
        TextButton {
            objectName: "btLater"
            text: Strings.get("later")
            onClicked: prompt.model.bt_Click(objectName)
        }
        TextButton {
            objectName: "btNo"
            text: Strings.get("no")
            onClicked: prompt.model.bt_Click(objectName)
        }
    }
}
