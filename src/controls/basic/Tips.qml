pragma Singleton
import QtQuick

// What the window's one tool tip says, and about which item.
QtObject {
    property Item target
    property string text

    // An empty text withdraws the item's tip.
    function offer(item: Item, tip: string): void {
        if (tip === "" && target !== item)
            return;
        target = null;
        text = tip;
        target = tip === "" ? null : item;
    }
}
