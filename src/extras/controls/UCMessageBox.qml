import QtQuick
import QtQuick.Layouts
import Kestrove.Controls

// A message inside a page. OK takes it out of its panel.
Section {
    id: box

    property string sMessage

    Paragraph {
        objectName: "tbMessage"
        text: box.sMessage
    }
    TextButton {
        objectName: "btOK"
        Layout.alignment: Qt.AlignRight
        text: Strings.get("ok")
        onClicked: box.parent = null
    }
}
