import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls

// Set `shown`, not `visible`, to leave an entry out.
C.MenuItem {
    id: entry

    property string glyph
    property bool shown: true

    visible: shown
    enabled: shown
    height: shown ? implicitHeight : 0
    padding: Theme.unit
    leftPadding: Theme.unit
    rightPadding: Theme.gap
    topPadding: Theme.unit
    bottomPadding: Theme.unit
    indicator: null
    contentItem: RowLayout {
        spacing: Theme.unit + Theme.half

        Glyph {
            Layout.preferredWidth: size
            name: entry.checked ? "check" : entry.glyph
            size: 20
            color: !enabled ? Theme.textDisabled : entry.checked ? Theme.accent : Theme.textDim
        }
        Label {
            Layout.fillWidth: true
            text: entry.text
        }
    }
    background: ButtonFace {
        button: entry
        implicitHeight: 40
        color: entry.highlighted ? Theme.hover : "transparent"
    }
}
