import QtQuick
import Kestrove.Controls
import Kestrove.Explore

Picker {
    required property ConfigurationList configurations

    model: configurations.texts
    index: configurations.iSelected
    onPicked: chosen => configurations.Pick(chosen)
}
