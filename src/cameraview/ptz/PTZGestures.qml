import QtQuick
import Kestrove.CameraView

// Dragging, pinching and the wheel on the picture.
Item {
    id: gestures

    required property PTZControl ptz

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => gestures.ptz.LayoutRoot_PointerWheelChanged(event.angleDelta.y)
    }
    DragHandler {
        id: drag

        property point total

        target: null
        maximumPointCount: 1
        // A press on a button or panel stays there, even if the hand slips.
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: {
            if (!active)
                gestures.ptz.gridVideo_ManipulationCompleted(total, 1);
            total = Qt.point(0, 0);
        }
        onTranslationChanged: {
            if (!active)
                return;
            const now = Qt.point(drag.activeTranslation.x, drag.activeTranslation.y);
            gestures.ptz.gridVideo_ManipulationDelta(Qt.point(now.x - total.x, now.y - total.y), 1);
            total = now;
        }
    }
    PinchHandler {
        property real total: 1

        target: null
        onActiveChanged: {
            if (!active)
                gestures.ptz.gridVideo_ManipulationCompleted(Qt.point(0, 0), total);
            total = 1;
        }
        onUpdated: {
            if (!active || activeScale === total)
                return;
            gestures.ptz.gridVideo_ManipulationDelta(Qt.point(0, 0), activeScale / total);
            total = activeScale;
        }
    }
}
