import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A labelled slider of whole steps that shows its number. Only the user causes `moved`.
Field {
    id: field

    property real from
    property real to
    property real value

    signal moved(real value)

    RowLayout {
        spacing: Theme.gap

        ValueSlider {
            objectName: "slider"
            from: field.from
            to: field.to
            stepSize: 1
            // Naming the bounds sets the value anew when they arrive after it.
            value: Math.max(from, Math.min(to, field.value))
            Accessible.name: field.label
            onMoved: field.moved(value)
        }
        Label {
            objectName: "tbValue"
            Layout.preferredWidth: Theme.touch
            text: Number(field.value.toFixed(2))
            horizontalAlignment: Text.AlignRight
        }
    }
}
