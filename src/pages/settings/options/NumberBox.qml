import QtQuick
import Kestrove.Controls
import Kestrove.Settings

// A text box for a whole number. Anything else that is typed gives way to `number` again.
TextBox {
    id: box

    required property StoredOptions options
    property int number

    signal entered(int number)

    value: number
    inputMethodHints: Qt.ImhDigitsOnly
    onCommitted: typed => box.entered(box.options.WholeNumberOr(typed, box.number))
}
