import QtQuick

Image {
    property int size: 32

    source: "qrc:/assets/kestrove.svg"
    sourceSize.width: size
    sourceSize.height: size
    Accessible.ignored: true
}
