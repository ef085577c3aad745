import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls

// Bind `value` and write back in `onMoved`, which only the user causes.
C.Slider {
    Layout.fillWidth: true
    implicitHeight: Theme.touch
    snapMode: C.Slider.SnapAlways
    C.Universal.accent: Theme.accent
}
