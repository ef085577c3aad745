pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Universal as C
import Kestrove.Controls
import Kestrove.Home

// The tiles, in as many columns as their width allows, stretched to fill the row.
Item {
    id: gridTiles

    required property MainPage page
    readonly property bool landscape: Screen.width >= Screen.height
    property TileMenu menu  // made at first use, to keep it out of the app's start

    function showMenu(index: int, at: Item, position: point): void {
        if (!page.menuFlyoutContext.ShowContextMenu(index))
            return;
        if (!menu)
            menu = menuComponent.createObject(gridTiles) as TileMenu;
        menu.popup(gridTiles, mapFromItem(at, position));
    }

    objectName: "gridTiles"
    onWidthChanged: page.gridTiles_SizeChanged(width, landscape)
    onLandscapeChanged: page.gridTiles_SizeChanged(width, landscape)

    GridView {
        id: grid

        readonly property real room: width - leftMargin - rightMargin
        readonly property int columns: Math.max(1, Math.floor((room + 1) / (gridTiles.page.dTileWidth + 20)))

        objectName: "lvDeviceTiles"
        anchors.fill: parent
        leftMargin: 14
        rightMargin: 14
        cellWidth: Math.max(20, Math.floor(room / columns))
        cellHeight: Math.round((cellWidth - 20) * 0.75) + 20
        model: gridTiles.page.listDeviceItems
        clip: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: activeFocus
        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0  // or the keyboard has nowhere to begin
        C.ScrollBar.vertical: Scroller {}
        moveDisplaced: Transition {
            NumberAnimation {
                properties: "x,y"
                duration: 120
            }
        }
        delegate: TileCell {
            id: cell

            view: grid
            onChosen: gridTiles.page.lvDeviceTiles_SelectionChanged(index)
            onMenuRequested: position => gridTiles.showMenu(index, cell, position)
            onDraggedOver: other => gridTiles.page.listDeviceItems.Move(index, other)
            onDropped: gridTiles.page.lvDeviceTiles_Drop()
        }

        MouseArea {
            anchors.fill: parent
            z: -1
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressAndHold: gridTiles.page.lvDeviceTiles_NonTileAreaTapped(true)
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    gridTiles.page.lvDeviceTiles_NonTileAreaTapped(false);
            }
        }
    }
    Component {
        id: menuComponent

        TileMenu {
            model: gridTiles.page.menuFlyoutContext
        }
    }
}
