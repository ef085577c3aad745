import QtQuick
import Kestrove.Controls

Item {
    id: screen

    required property DebuggingLog page

    TextForEmailPanel {
        model: screen.page.ucTextForEmail
    }
}
