import QtQuick
import Kestrove.Common
import Kestrove.Controls

// A bar of a `ViewingPage`: it comes and goes with the page's commands, and keeps them while the pointer is on it.
CommandBar {
    required property ViewingPage viewing
    // Where a bar of one line ends, shown or not. What keeps clear of the bar keeps its place by this: a hand on its
    // way to a control brings the bar back, and while it comes its size passes through others.
    readonly property real extent: y + Theme.touch + 2 * Theme.half

    visible: viewing.bShowCommands
    onHoveredChanged: hovered ? viewing.commandBar_PointerEntered() : viewing.commandBar_PointerExited()
}
