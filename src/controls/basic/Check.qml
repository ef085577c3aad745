import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A check box, or with `autoExclusive` a radio button. Bind `checked` and write back in `onToggled`.
Pressable {
    id: control

    checkable: true
    horizontalPadding: Theme.unit
    Accessible.role: autoExclusive ? Accessible.RadioButton : Accessible.CheckBox
    contentItem: RowLayout {
        spacing: Theme.unit

        Glyph {
            name: control.autoExclusive ? (control.checked ? "radio_button_checked" : "radio_button_unchecked")
                                        : (control.checked ? "check_box" : "check_box_outline_blank")
            color: !enabled ? Theme.textDisabled : control.checked ? Theme.accent : Theme.textDim
        }
        Paragraph {
            text: control.text
        }
    }
}
