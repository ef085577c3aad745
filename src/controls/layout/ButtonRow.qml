import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// Buttons side by side, on further lines when they do not fit.
Flow {
    Layout.fillWidth: true
    spacing: Theme.unit
}
