// Qt 6.4 cannot load bound components, so those in here find the ids through their context.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Kestrove.CameraView
import Kestrove.Controls

// The control layer. A cell too small for the button bar offers it in a pop-up.
Item {
    id: overlay

    required property UserControlDeviceView view
    property real cellWidth: width
    readonly property bool small: cellWidth < 400 || height < 160

    objectName: "gridOverlay"

    Loader {
        anchors.fill: parent
        anchors.margins: Theme.unit
        anchors.bottomMargin: Math.max(overlay.view.layout.tPTZPanelMargin, overlay.height - bar.y + Theme.unit)
        active: overlay.view.layout.bShowPTZFocusControls
        sourceComponent: PTZArea {
            view: overlay.view
        }
    }
    Loader {
        id: bar

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.small ? Theme.half : Theme.unit
        sourceComponent: overlay.small ? shortBar : wholeBar
    }
    Component {
        id: wholeBar

        ViewButtonBar {
            view: overlay.view
            maximumWidth: overlay.width - 2 * Theme.unit
        }
    }
    Component {
        id: shortBar

        CommandBar {
            maximumWidth: Infinity

            CellAloneButton {
                view: overlay.view
            }
            IconButton {
                id: more

                objectName: "btMore"
                glyph: "more_horiz"
                text: Strings.get("more")
                onClicked: popup.open()

                T.Popup {
                    id: popup

                    x: (more.width - width) / 2
                    y: -Theme.half
                    implicitWidth: implicitContentWidth
                    implicitHeight: implicitContentHeight
                    margins: Theme.unit
                    focus: true
                    onVisibleChanged: overlay.view.controlLayer.SetPopupOpen(visible)
                    Component.onDestruction: if (visible) overlay.view.controlLayer.SetPopupOpen(false)
                    contentItem: Loader {
                        active: popup.visible
                        sourceComponent: ViewButtonBar {
                            view: overlay.view
                            maximumWidth: overlay.Window.width - 2 * Theme.unit
                            color: Theme.raised
                            border.color: Theme.outline
                        }
                    }
                }
            }
        }
    }
}
