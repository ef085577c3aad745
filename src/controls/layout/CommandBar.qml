import QtQuick
import Kestrove.Controls

// Buttons that float over a picture. They wrap when there is less room than `maximumWidth` allows.
Card {
    id: bar

    property real maximumWidth: parent ? parent.width - 2 * Theme.unit : 0
    readonly property alias hovered: hover.hovered
    default property alias content: flow.data

    implicitWidth: flow.width + 2 * Theme.half
    implicitHeight: flow.height + 2 * Theme.half
    radius: Theme.radius + Theme.half
    color: Theme.overlay

    HoverHandler {
        id: hover
    }
    MouseArea {
        anchors.fill: parent  // a press between two buttons is not meant for the picture
    }
    Flow {
        id: flow

        readonly property real oneLine: {
            let sum = 0;
            for (let i = 0; i < visibleChildren.length; ++i)
                sum += Math.ceil(visibleChildren[i].width);
            return sum;
        }

        x: Theme.half
        y: Theme.half
        width: Math.min(oneLine, bar.maximumWidth - 2 * Theme.half)
    }
}
