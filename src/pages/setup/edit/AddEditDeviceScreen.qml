pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Playback
import Kestrove.Setup

Item {
    id: screen

    required property AddEditDevice page
    readonly property bool bWide: width >= 1000

    StillImage {
        objectName: "imgTest"
        anchors.fill: parent
        bCrop: true
        opacity: 0.3
        image: screen.page.biSnapshot
    }
    PageScreen {
        anchors.fill: parent
        title: screen.page.sTitle
        actions: [
            IconButton {
                objectName: "abbCopy"
                visible: screen.page.copyNames.length > 0
                glyph: "content_copy"
                text: Strings.get("copy")
                tip: Strings.get("select_a_device_to_copy")
                labelled: true
                onClicked: copyMenu.open()

                PopupMenu {
                    id: copyMenu

                    y: parent.height

                    Repeater {
                        model: screen.page.copyNames

                        MenuEntry {
                            required property int index
                            required property string modelData

                            objectName: "lvCopy" + index
                            glyph: "videocam"
                            text: modelData
                            onTriggered: screen.page.lvCopy_SelectionChanged(index)
                        }
                    }
                }
            },
            IconButton {
                objectName: "abbMailLog"
                glyph: "mail"
                text: Strings.get("send_log")
                labelled: true
                onClicked: screen.page.abbMailLog_Click()
            },
            IconButton {
                objectName: "FAQ"
                visible: screen.page.links.bFAQOffered
                glyph: "help_outline"
                text: Strings.get("help")
                labelled: true
                onClicked: screen.page.links.faq_Click()
            }
        ]

        CameraFormView {
            anchors.top: screen.bWide || !preview.shown ? parent.top : preview.bottom
            anchors.bottom: footer.top
            width: screen.bWide && preview.shown ? preview.x : parent.width
            page: screen.page
        }
        Card {
            id: preview

            readonly property bool shown: video.pictureSize.width > 0

            x: screen.bWide ? parent.width - width - Theme.gap : (parent.width - width) / 2
            y: screen.bWide ? Theme.gap : Theme.unit
            width: screen.bWide ? Math.min(parent.width * 0.42, (footer.y - 2 * Theme.gap) * 16 / 9) : parent.height * 0.5
            height: width * 9 / 16
            opacity: shown ? 1 : 0  // not hidden: a hidden surface takes no pictures
            color: Theme.video

            VideoSurface {
                id: video

                objectName: "gridVideo"
                anchors.fill: parent
                Component.onCompleted: screen.page.test.showOn(video)
            }
            Rectangle {
                anchors.fill: parent
                visible: !snapshot.bEmpty
                color: Theme.video

                StillImage {
                    id: snapshot

                    anchors.fill: parent
                    image: screen.page.test.biSnapshot
                }
            }
        }
        Rectangle {
            id: footer

            anchors.bottom: parent.bottom
            width: parent.width
            height: commands.implicitHeight + 2 * Theme.unit
            color: Theme.surface

            ColumnLayout {
                id: commands

                anchors.centerIn: parent
                width: parent.width - 2 * Theme.gap

                // The status keeps its room while it is hidden: a footer that shrank would pull a form scrolled to
                // its end down under the hand.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: progress.implicitHeight

                    RowLayout {
                        id: progress

                        objectName: "spProgress"
                        anchors.fill: parent
                        visible: screen.page.form.bValidating
                        spacing: Theme.gap

                        Spinner {}
                        Paragraph {
                            objectName: "tbStatus"
                            text: screen.page.form.sStatus
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        TextButton {
                            objectName: "btCancel"
                            text: Strings.get("cancel")
                            onClicked: screen.page.btCancel_Click()
                        }
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: Theme.unit

                    TextButton {
                        objectName: "abbWANAccess"
                        visible: screen.page.test.bShowWANAccess
                        text: Strings.get("wan_access")
                        onClicked: screen.page.test.abbWANAccess_Click()
                    }
                    TextButton {
                        objectName: "abbSetup"
                        visible: screen.page.form.bIsONVIF
                        primary: !screen.page.form.bSetupCompleted
                        text: Strings.get("set_up")
                        onClicked: screen.page.setup.abbSetup_Click()
                    }
                    TextButton {
                        objectName: "buttonTest"
                        enabled: screen.page.form.bSetupCompleted
                        text: Strings.get("test")
                        onClicked: screen.page.test.buttonTest_Click()
                    }
                    TextButton {
                        objectName: "btSave"
                        enabled: screen.page.form.bSetupCompleted
                        primary: true
                        text: Strings.get("save")
                        onClicked: screen.page.btSave_Click()
                    }
                }
            }
        }
    }
    TextForEmailPanel {
        model: screen.page.ucTextForEmail
    }
}
