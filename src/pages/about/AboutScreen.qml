import QtQuick
import QtQuick.Layouts
import Kestrove.About
import Kestrove.Controls

PageScreen {
    id: screen

    required property About page

    title: Strings.get("about")
    actions: TextButton {
        objectName: "btCopy"
        glyph: "content_copy"
        text: Strings.get("copy")
        onClicked: screen.page.btCopy_Click()
    }

    Form {
        anchors.fill: parent

        Logo {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.unit
            size: 72
        }
        Heading {
            objectName: "tbAppVer"
            text: screen.page.sAppVer
            font.pixelSize: Theme.fontTitle
            horizontalAlignment: Text.AlignHCenter
        }
        Section {
            SelectableText {
                objectName: "tbAbout"
                text: screen.page.sAbout.trim().replace(/(\r\n){3,}/g, "\n\n")  // an absent part leaves no gap
            }
        }
        ButtonRow {
            TextButton {
                objectName: "btPrivacyPolicy"
                visible: screen.page.bPrivacyPolicyOffered
                glyph: "open_in_new"
                text: Strings.get("privacy_policy")
                onClicked: screen.page.btPrivacyPolicy_Click()
            }
            TextButton {
                objectName: "btDebuggingLog"
                glyph: "bug_report"
                text: Strings.get("debugging_log")
                onClicked: screen.page.btDebuggingLog_Click()
            }
        }
    }
}
