import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// Lies over a page while a long operation runs.
Scrim {
    id: progress

    property string sText
    property bool bVisible: false

    visible: bVisible

    ColumnLayout {
        anchors.centerIn: parent
        width: progress.width - 2 * Theme.wide
        spacing: Theme.gap

        Spinner {
            Layout.alignment: Qt.AlignHCenter
        }
        Paragraph {
            text: progress.sText
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
