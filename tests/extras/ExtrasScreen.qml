import QtQuick
import Kestrove.Controls
import Kestrove.Extras

Item {
    required property Page page

    Column {
        spacing: 8

        UCMessageBox {
            sMessage: "first"
        }
        UCMessageBox {
            sMessage: "second"
        }
        UCImageProfile {
            width: 400
            height: 400
            ip: ImageProfile {
                iWidth: 1920
                iHeight: 1080
                sDescription: "Night"
                bMonochromatic: true
            }
        }
    }
}
