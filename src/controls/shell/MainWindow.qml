import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls

C.ApplicationWindow {
    id: window

    width: 1200
    height: 760
    minimumWidth: 640
    minimumHeight: 480
    color: Theme.background
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody
    C.Universal.theme: C.Universal.Dark
    C.Universal.accent: Theme.accent
    C.Universal.background: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BackButton {
            objectName: "btSystemBack"
            visible: Shell.bBackButtonVisible
        }
        FocusScope {
            objectName: "frameRoot"
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
        }
    }
    FilePickerDialog {
        picker: Shell.dialogs.picker
    }
    ModalDialog {
        objectName: "messageDialog"
        slot: Shell.dialogs.message
    }
    ModalDialog {
        objectName: "questionDialog"
        slot: Shell.dialogs.question
    }
    C.Popup {
        id: flyout

        width: window.width
        height: Math.min(implicitHeight, 0.7 * window.height)
        padding: 10
        focus: true
        background: Rectangle {
            color: "#ee001100"
        }
        contentItem: Form {
            implicitHeight: contentHeight
            columnWidth: 540
            margin: 0

            Paragraph {
                id: flyoutText

                objectName: "tbFlyout"
                Layout.minimumHeight: 300
                color: "#dddddd"
                font.pixelSize: 30
            }
        }
    }
    Tip {
        parent: Tips.target
        text: Tips.text
        visible: Tips.target !== null
    }
    Connections {
        target: Shell.dialogs

        function onFlyoutRequested(sMessage: string): void {
            flyoutText.text = sMessage;
            flyout.open();
        }
    }
}
