import QtQuick
import Kestrove.Controls

// Acts while it is held. However the press ends, `letGo` follows `held`.
IconButton {
    signal held
    signal letGo

    onPressed: held()
    onReleased: letGo()
    onCanceled: letGo()
    Component.onDestruction: if (pressed) letGo()
}
