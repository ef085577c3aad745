import QtQuick
import QtQuick.Templates as T
import Kestrove.Controls

// The scroll bar of every list and form: `C.ScrollBar.vertical: Scroller {}`.
T.ScrollBar {
    id: bar

    implicitWidth: 12
    implicitHeight: 12
    padding: 3
    minimumSize: 0.08
    visible: size < 1
    contentItem: Rectangle {
        radius: 3
        color: bar.pressed || bar.hovered ? Theme.textDim : Theme.outline
    }
}
