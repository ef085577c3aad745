import QtQuick
import Kestrove.Controls

Paragraph {
    font.pixelSize: Theme.fontHeading
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Heading
}
