import QtQuick
import Kestrove.Common
import Kestrove.Controls

// A bar of a `ViewingPage`: it comes and goes with the page's commands, and keeps them while the pointer is on it.
CommandBar {
    required property ViewingPage viewing

    visible: viewing.bShowCommands
    onHoveredChanged: hovered ? viewing.commandBar_PointerEntered() : viewing.commandBar_PointerExited()
}
