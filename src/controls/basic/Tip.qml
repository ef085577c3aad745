import QtQuick
import QtQuick.Controls.Universal as C
import Kestrove.Controls

C.ToolTip {
    id: tip

    delay: 500
    padding: Theme.unit
    width: Math.min(implicitWidth, 360)
    contentItem: Paragraph {
        text: tip.text
        font.pixelSize: Theme.fontSmall
    }
    background: Card {
        color: Theme.raised
        border.color: Theme.outline
    }
}
