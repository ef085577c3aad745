pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Universal as C
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Explore

PageScreen {
    id: screen

    required property DeviceRecordings page

    title: page.sTitle

    ListView {
        id: list

        anchors.fill: parent
        topMargin: Theme.gap
        bottomMargin: Theme.gap
        spacing: Theme.unit
        clip: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        model: screen.page.collectionDeviceRecordings
        C.ScrollBar.vertical: Scroller {}

        delegate: Item {
            id: row

            required property string modelData

            width: list.width
            height: card.height

            Section {
                id: card

                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(Theme.columnWidth, row.width - 2 * Theme.gap)

                RowLayout {
                    spacing: Theme.gap

                    Glyph {
                        name: "sd_storage"
                        color: Theme.accent
                    }
                    SelectableText {
                        objectName: "tbRecording"
                        text: row.modelData.trim()
                    }
                }
            }
        }
    }
    EmptyState {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: list.count === 0 && !screen.page.bRetrieving
        glyph: "sd_storage"
        text: Strings.get("no_recordings_were_found_on_this_device_")
    }
    UCProgress {
        objectName: "ucProgress"
        bVisible: screen.page.bRetrieving
        sText: Strings.get("retrieving_recordings_")
    }
}
