import QtQuick
import QtQuick.Controls.Universal as C
import Kestrove.Controls

// A menu of `MenuEntry` items.
C.Menu {
    id: menu

    padding: Theme.half
    margins: Theme.unit
    onAboutToShow: {
        let widest = 0;
        for (let i = 0; i < count; ++i)
            widest = Math.max(widest, itemAt(i).implicitWidth);
        contentWidth = widest;
    }
    background: Card {
        implicitWidth: 200
        color: Theme.raised
        border.color: Theme.outline
    }
}
