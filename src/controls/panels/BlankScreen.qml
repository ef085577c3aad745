import QtQuick
import Kestrove.Controls

// The screen of a page without content.
PageScreen {
    required property Page page
}
