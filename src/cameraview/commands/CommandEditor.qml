import QtQuick
import Kestrove.CameraView
import Kestrove.Controls

// Names, tests and saves a new custom command.
CommandSheet {
    id: sheet

    required property CustomCommands commands

    objectName: "gridNewCustomCommand"
    onDismissed: commands.btCancelNewCustomCommand_Click()

    TextBox {
        objectName: "tbNewCustomCommandName"
        label: Strings.get("name")
        value: sheet.commands.sNewCustomCommandName
        onCommitted: text => sheet.commands.sNewCustomCommandName = text
    }
    TextBox {
        objectName: "tbNewCustomCommand"
        label: Strings.get("command")
        value: sheet.commands.sNewCustomCommand
        invalid: sheet.commands.sValidation !== ""
        inputMethodHints: Qt.ImhUrlCharactersOnly
        onCommitted: text => {
            sheet.commands.sNewCustomCommand = text;
            sheet.commands.tbNewCustomCommand_LostFocus();
        }
    }
    Hint {
        visible: text !== ""
        color: Theme.danger
        text: sheet.commands.sValidation
    }
    ButtonRow {
        TextButton {
            objectName: "btTestNewCustomCommand"
            text: Strings.get("test")
            onClicked: sheet.commands.btTestNewCustomCommand_Click()
        }
        TextButton {
            objectName: "btSaveNewCustomCommand"
            primary: true
            text: Strings.get("save")
            onClicked: sheet.commands.btSaveNewCustomCommand_Click()
        }
        TextButton {
            objectName: "btCancelNewCustomCommand"
            text: Strings.get("cancel")
            onClicked: sheet.commands.btCancelNewCustomCommand_Click()
        }
    }
    Field {
        visible: sheet.commands.sCustomCommandResponse !== ""
        label: Strings.get("test_response_")

        SelectableText {
            objectName: "tbCustomCommandResponse"
            text: sheet.commands.sCustomCommandResponse
        }
    }
}
