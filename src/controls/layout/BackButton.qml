import QtQuick
import Kestrove.Controls

IconButton {
    objectName: "btBack"
    glyph: "arrow_back"
    text: Strings.get("back")
    enabled: Shell.frame.bCanGoBack
    onClicked: Shell.frame.goBack()
}
