import QtQuick
import Kestrove.Controls

Image {
    property int size: 32

    source: "qrc:/assets/kestrove.svg"
    sourceSize: Qt.size(size, size)
    Accessible.ignored: true
}
