import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Access

Section {
    id: card

    required property AccessControl page
    required property AccessPointViewModel row

    StateHeading {
        glyph: "contactless"
        name: card.row.sName
        status: card.row.sState
        tint: card.row.bEnabled ? Theme.good : Theme.textDim
    }
    RowLayout {
        spacing: Theme.unit

        Hint {
            objectName: "tbAreas"
            text: card.row.sAreaFrom || card.row.sAreaTo ? card.row.sAreaFrom + " → " + card.row.sAreaTo : ""
        }
        TextButton {
            objectName: "btAccessPointEnable"
            text: Strings.get("enable")
            enabled: !card.row.bEnabled
            onClicked: card.page.CommandAccessPoint(AccessControl.Enable, card.row)
        }
        TextButton {
            objectName: "btAccessPointDisable"
            text: Strings.get("disable")
            enabled: card.row.bEnabled
            onClicked: card.page.CommandAccessPoint(AccessControl.Disable, card.row)
        }
    }
}
