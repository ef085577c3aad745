import QtQuick
import Kestrove.Controls
import Kestrove.Home

// A tile's place in the grid, and what pointer and keys do there. The mouse drags a tile at once. A finger scrolls
// the grid unless it has held the tile first; letting go of a held tile without moving it asks for the menu.
Item {
    id: cell

    required property int index
    required property DeviceItem item
    required property GridView view
    readonly property int inset: 10

    signal chosen
    signal menuRequested(point position)
    signal draggedOver(int other)
    signal dropped

    objectName: item.IsAddTile ? "tileAdd" : "tile" + index
    width: view.cellWidth
    height: view.cellHeight
    z: area.dragging ? 2 : 1
    Accessible.role: Accessible.Button
    Accessible.name: item.sName
    Accessible.description: item.sStatus
    Accessible.onPressAction: chosen()
    Keys.onReturnPressed: chosen()
    Keys.onEnterPressed: chosen()
    Keys.onSpacePressed: chosen()
    Keys.onMenuPressed: menuRequested(Qt.point(width / 2, height / 2))

    MouseArea {
        id: area

        property bool held: false
        property bool dragging: false
        property point grip  // in the cell
        property point pointer  // in the view
        readonly property point inContent: Qt.point(pointer.x + cell.view.contentX, pointer.y + cell.view.contentY)

        function release(): void {
            const wasDragging = dragging;
            dragging = held = preventStealing = false;
            if (wasDragging)
                cell.dropped();
        }

        anchors.fill: parent
        anchors.margins: cell.inset
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onPressed: mouse => {
            grip = mapToItem(cell, mouse.x, mouse.y);
            preventStealing = mouse.source === Qt.MouseEventNotSynthesized;
        }
        onPressAndHold: held = preventStealing = true
        onPositionChanged: mouse => {
            if (!(pressedButtons & Qt.LeftButton) || !preventStealing || cell.item.IsAddTile)
                return;
            const here = mapToItem(cell, mouse.x, mouse.y);
            pointer = mapToItem(cell.view, mouse.x, mouse.y);
            if (Math.hypot(here.x - grip.x, here.y - grip.y) > Theme.gap)
                dragging = true;
        }
        onInContentChanged: if (dragging) cell.draggedOver(cell.view.indexAt(inContent.x, inContent.y))
        onReleased: mouse => {
            const tapped = !dragging && containsMouse;
            const wantsMenu = held || mouse.button === Qt.RightButton;
            release();
            if (tapped && wantsMenu)
                cell.menuRequested(grip);
            else if (tapped)
                cell.chosen();
        }
        onCanceled: release()
    }
    // Scrolls while a tile is dragged to the upper or lower edge.
    Timer {
        readonly property bool up: area.pointer.y < Theme.touch && !cell.view.atYBeginning
        readonly property bool down: area.pointer.y > cell.view.height - Theme.touch && !cell.view.atYEnd

        interval: 16
        repeat: true
        running: area.dragging && (up || down)
        onTriggered: cell.view.contentY += up ? -Theme.unit : Theme.unit
    }
    Item {
        x: cell.inset + (area.dragging ? area.inContent.x - area.grip.x - cell.x : 0)
        y: cell.inset + (area.dragging ? area.inContent.y - area.grip.y - cell.y : 0)
        width: area.width
        height: area.height

        AddTile {
            anchors.fill: parent
            visible: cell.item.IsAddTile
            first: cell.index === 0
        }
        CameraTile {
            anchors.fill: parent
            visible: !cell.item.IsAddTile
            item: cell.item
            onMenuRequested: button => cell.menuRequested(cell.mapFromItem(button, 0, button.height))
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius
            color: "transparent"
            visible: cell.activeFocus || area.containsMouse || area.dragging
            border.width: 2
            border.color: cell.activeFocus ? Theme.text : area.held || area.dragging ? Theme.accent : Theme.textDisabled
        }
    }
}
