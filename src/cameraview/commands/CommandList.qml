// Qt 6.4 cannot load bound components, so the rows find the ids through their context.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Kestrove.CameraView
import Kestrove.Controls

// The camera's custom commands, each run with one tap.
CommandSheet {
    id: sheet

    required property CustomCommands commands

    objectName: "gridCustomCommands"
    onDismissed: commands.btCancelCustomCommand_Click()

    RowLayout {
        Heading {
            objectName: "tbCustomCommandsTitle"
            // One line: a row sizes a wrapping text by the lines it had while the row was still narrow.
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: Strings.get("custom_commands")
        }
        IconButton {
            objectName: "btCancelCustomCommand"
            glyph: "close"
            text: Strings.get("close")
            onClicked: sheet.commands.btCancelCustomCommand_Click()
        }
    }
    ButtonRow {
        TextButton {
            objectName: "btNewCustomCommand"
            glyph: "add"
            text: Strings.get("new")
            onClicked: sheet.commands.btNewCustomCommand_Click()
        }
        TextButton {
            objectName: "abbImport"
            glyph: "file_download"
            text: Strings.get("import_")
            onClicked: sheet.commands.abbImport_Click()
        }
        TextButton {
            objectName: "abbExport"
            glyph: "file_upload"
            text: Strings.get("export")
            onClicked: sheet.commands.abbExport_Click()
        }
    }
    Hint {
        visible: rows.count === 0
        text: Strings.get("no_custom_commands_yet")
    }
    ColumnLayout {
        objectName: "listBoxCommands"
        spacing: 0

        Repeater {
            id: rows

            model: sheet.commands.listCustomCommand

            RowLayout {
                id: row

                required property int index
                required property string modelData

                spacing: 0

                ListRow {
                    objectName: "btCustomCommandSelected"
                    glyph: "play_arrow"
                    text: row.modelData
                    onClicked: sheet.commands.btCustomCommandSelected_Click(row.index)
                }
                IconButton {
                    objectName: "btCopy"
                    glyph: "content_copy"
                    text: Strings.get("copy")
                    onClicked: sheet.commands.btCopy_Click(row.index)
                }
                IconButton {
                    objectName: "btDeleteCustomCommand"
                    glyph: "delete"
                    text: Strings.get("delete")
                    onClicked: sheet.commands.btDeleteCustomCommand_Click(row.index)
                }
            }
        }
    }
    Field {
        visible: sheet.commands.sCustomCommandResponse !== ""
        label: Strings.get("response_")

        SelectableText {
            objectName: "tbCustomCommandResponse"
            text: sheet.commands.sCustomCommandResponse
        }
    }
}
