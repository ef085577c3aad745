import QtQuick
import Kestrove.Common
import Kestrove.Controls

IconButton {
    required property ViewingPage viewing

    objectName: "abtbDisablePTZGesture"
    glyph: "do_not_touch"
    text: Strings.get("disable_gesture_for_ptz")
    active: viewing.bDisablePTZGesture
    onClicked: viewing.bDisablePTZGesture = !viewing.bDisablePTZGesture
}
