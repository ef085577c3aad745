import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// Text that wraps to the width of its layout.
Label {
    Layout.fillWidth: true
    elide: Text.ElideNone
    wrapMode: Text.Wrap
}
