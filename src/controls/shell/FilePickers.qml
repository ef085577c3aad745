import QtQuick
import QtQuick.Dialogs
import Kestrove.Controls

// One file or folder dialog, made for a single request.
Item {
    id: pickers

    required property Dialogs dialogs

    Component.onCompleted: {
        const request = dialogs.picker;
        const dialog = request.bFolder ? folder : file;
        dialog.currentFolder = request.folder;
        dialog.acceptLabel = request.sCommitText;
        if (!request.bFolder) {
            file.nameFilters = [request.sFilter];
            file.fileMode = request.bSave ? FileDialog.SaveFile : FileDialog.OpenFile;
            file.defaultSuffix = request.sSuffix;
            if (request.bSave)
                file.selectedFile = request.suggestion;
        }
        dialog.open();
    }

    FileDialog {
        id: file

        onAccepted: pickers.dialogs.picked(selectedFile)
        onRejected: pickers.dialogs.picked("")
    }
    FolderDialog {
        id: folder

        onAccepted: pickers.dialogs.picked(selectedFolder)
        onRejected: pickers.dialogs.picked("")
    }
}
