import QtQuick
import QtQuick.Controls.Universal as C
import Kestrove.Controls

C.BusyIndicator {
    implicitWidth: 32
    implicitHeight: 32
    running: visible
    C.Universal.accent: Theme.accent
}
