import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Home

// A command of the hub, which the page knows by its `objectName`. A hidden label becomes the tool tip.
Pressable {
    id: control

    required property MainPage page
    property string glyph
    property string detail

    Layout.fillWidth: true
    horizontalPadding: (Theme.touch - Theme.iconSize) / 2
    tip: page.bShowMenu ? detail : text
    onClicked: page.btClick(objectName)
    contentItem: RowLayout {
        spacing: Theme.gap

        Glyph {
            name: control.glyph
            color: Theme.textDim
        }
        Label {
            Layout.fillWidth: true
            visible: control.page.bShowMenu
            text: control.text
        }
    }
}
