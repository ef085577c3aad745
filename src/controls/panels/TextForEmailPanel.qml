import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// Shows a `UCTextForEmail` over the whole of its parent.
Scrim {
    id: panel

    required property UCTextForEmail model

    objectName: "ucTextForEmail"
    visible: model.bVisible
    onVisibleChanged: if (visible) closeButton.forceActiveFocus(Qt.TabFocusReason)
    Keys.onEscapePressed: model.abbClose_Click()

    Card {
        anchors.centerIn: parent
        width: Math.min(1100, panel.width - 2 * Theme.gap)
        height: panel.height - 2 * Theme.gap

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.gap
            spacing: Theme.unit

            RowLayout {
                Item {
                    Layout.fillWidth: true
                }
                IconButton {
                    objectName: "abbCopyAll"
                    glyph: "content_copy"
                    text: Strings.get("copy_all")
                    labelled: true
                    onClicked: panel.model.abbCopyAll_Click()
                }
                IconButton {
                    objectName: "abbMail"
                    visible: panel.model.bMailOffered
                    glyph: "mail"
                    text: Strings.get("email")
                    labelled: true
                    onClicked: panel.model.abbMail_Click()
                }
                IconButton {
                    id: closeButton

                    objectName: "abbClose"
                    glyph: "close"
                    text: Strings.get("close")
                    labelled: true
                    onClicked: panel.model.abbClose_Click()
                }
            }
            ColumnLayout {
                objectName: "gridSubject"
                visible: panel.model.bSubjectBoxVisible

                Hint {
                    text: Strings.get("please_briefly_describe_why_you_would_like_to_email_this_debugging_log_")
                        + " " + Strings.get("you_will_be_able_to_cancel_the_email_later_")
                        + " " + Strings.get("we_usually_respond_within_one_business_day_")
                        + " " + Strings.get("please_check_the_spam_folder_if_you_do_not_see_our_response_")
                }
                RowLayout {
                    TextBox {
                        objectName: "tbSubject"
                        placeholder: Strings.get("subject")
                        value: panel.model.sSubject
                        onCommitted: text => panel.model.sSubject = text
                        onAccepted: panel.model.abbAccept_Click()
                    }
                    TextButton {
                        objectName: "abbAccept"
                        primary: true
                        text: Strings.get("ok")
                        onClicked: panel.model.abbAccept_Click()
                    }
                }
            }
            Card {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: Theme.background

                Form {
                    anchors.fill: parent
                    columnWidth: width
                    margin: Theme.unit

                    SelectableText {
                        objectName: "tbText"
                        text: panel.visible ? panel.model.sText : ""
                        activeFocusOnTab: true
                        font.family: "monospace"
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
        }
    }
}
