import QtQuick
import Kestrove.Controls

// Darkens its parent and keeps the pointer from reaching what lies under it. Escape goes to the topmost one that
// shows, also before it has the keyboard, and to nothing under it: one that has a way out takes it there.
Rectangle {
    readonly property bool sheet: true

    anchors.fill: parent
    color: Theme.scrim

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }
}
