import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A tile update interval in seconds. Under it, why the latest entry was refused, or that 0 has switched the updates
// off.
TextBox {
    id: box

    property int seconds
    property string refusal

    signal entered(string typed)

    value: seconds
    // The box shows the stored value again after a refusal: the note alone speaks of the refused entry, and the
    // stored value entered again takes it away.
    commitsUnchanged: refusal !== ""
    inputMethodHints: Qt.ImhDigitsOnly
    onCommitted: typed => box.entered(typed)

    Hint {
        objectName: "intervalNote"
        Layout.fillWidth: true
        visible: text !== ""
        color: box.refusal !== "" ? Theme.danger : Theme.textDim
        text: box.refusal !== "" ? box.refusal : box.seconds === 0 ? Strings.get("tile_updates_are_off_on_this_connection_") : ""
    }
}
