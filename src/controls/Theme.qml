pragma Singleton
import QtQuick

// Every colour, distance and type size of the app.
QtObject {
    readonly property color background: "#121416"
    readonly property color surface: "#1c1f23"
    readonly property color raised: "#292d33"
    readonly property color outline: "#40464e"
    readonly property color video: "#000000"
    readonly property color overlay: "#d9121416"  // behind controls that lie over a picture
    readonly property color scrim: "#a6000000"
    readonly property color hover: "#14ffffff"
    readonly property color press: "#29ffffff"

    readonly property color text: "#eceef1"
    readonly property color textDim: "#a3aab4"
    readonly property color textDisabled: "#686f79"

    readonly property color accent: "#f4a460"
    readonly property color accentSoft: "#33f4a460"
    readonly property color textOnAccent: "#1f1305"
    readonly property color good: "#5ac48a"
    readonly property color danger: "#f26d6d"

    readonly property int half: 4
    readonly property int unit: 8
    readonly property int gap: 16
    readonly property int wide: 24
    readonly property int radius: 8
    readonly property int touch: 44  // the least size of anything that is tapped
    readonly property int columnWidth: 680

    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: "Material Icons"
    readonly property int fontSmall: 12
    readonly property int fontBody: 14
    readonly property int fontHeading: 16
    readonly property int fontTitle: 20
    readonly property int iconSize: 22
}
