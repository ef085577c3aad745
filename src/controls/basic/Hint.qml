import QtQuick
import Kestrove.Controls

// A quiet explanation beside a control.
Paragraph {
    color: enabled ? Theme.textDim : Theme.textDisabled
    font.pixelSize: Theme.fontSmall
}
