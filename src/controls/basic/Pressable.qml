import QtQuick
import QtQuick.Templates as T
import Kestrove.Controls

// The base of all buttons. Pressing takes the focus, which commits the text box that was being edited.
T.Button {
    id: control

    property string tip
    readonly property bool wantsTip: tip !== "" && visible && !down && (hovered || visualFocus)

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    background: ButtonFace {
        button: control
    }
    Accessible.name: text || tip
    Keys.onReturnPressed: click()
    Keys.onEnterPressed: click()
    onWantsTipChanged: Tips.offer(control, wantsTip ? tip : "")

    function click(): void {
        if (checkable) {
            toggle();
            toggled();
        }
        clicked();
    }
}
