import QtQuick
import Kestrove.Controls

Rectangle {
    radius: Theme.radius
    color: Theme.surface
    border.color: "transparent"
}
