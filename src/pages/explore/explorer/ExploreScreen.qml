pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrove.Controls
import Kestrove.Explore

PageScreen {
    id: screen

    required property Explore page

    title: Strings.get("explore") + (page.sCameraName ? ": " + page.sCameraName : "")

    Form {
        objectName: "spProperties"
        anchors.fill: parent
        anchors.bottomMargin: status.visible ? status.height : 0

        Repeater {
            id: sections

            model: screen.page.sections

            ExploreBranch {
                id: service

                required property var section

                branch: section
                isExpanded: true

                Repeater {
                    model: service.branch.items

                    ExploreBranch {
                        id: answer

                        required property var modelData

                        branch: modelData

                        Repeater {
                            model: answer.branch.items

                            ExploreBranch {
                                required property var modelData

                                branch: modelData
                            }
                        }
                    }
                }
            }
        }
    }
    EmptyState {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: sections.count === 0 && !screen.page.bRetrieving
        glyph: "explore"
        text: Strings.get("there_is_no_onvif_information_about_this_device_")
    }
    Rectangle {
        id: status

        anchors.bottom: parent.bottom
        width: parent.width
        height: Theme.touch + Theme.unit
        visible: screen.page.bStatusVisible
        color: Theme.raised

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.gap
            anchors.rightMargin: Theme.gap
            spacing: Theme.gap

            Spinner {
                visible: screen.page.bRetrieving
            }
            Glyph {
                visible: !screen.page.bRetrieving
                name: "error_outline"
                color: Theme.danger
            }
            Paragraph {
                objectName: "tbStatus"
                text: screen.page.sStatus
            }
        }
    }
}
