import QtQuick
import Kestrove.Controls
import Kestrove.Settings

PageScreen {
    id: screen

    required property Share page

    title: Strings.get("share")

    Form {
        anchors.fill: parent
        spacing: Theme.unit

        ListRow {
            objectName: "btShareApp"
            visible: screen.page.bShareOffered
            glyph: "share"
            text: Strings.get("share")
            detail: Strings.get("recommend_kestrove_to_someone_")
            onClicked: screen.page.btShareClick()
        }
        ListRow {
            objectName: "btReview"
            visible: screen.page.bShowReviewButton
            glyph: "star_outline"
            text: Strings.get("review")
            detail: Strings.get("tell_others_what_you_think_of_it_")
            onClicked: screen.page.btReviewClick()
        }
        ListRow {
            objectName: "btFeedback"
            visible: screen.page.bFeedbackOffered
            glyph: "mail_outline"
            text: Strings.get("feedback")
            detail: Strings.get("send_us_your_suggestions_by_email_")
            onClicked: screen.page.btFeedbackClick()
        }
        ListRow {
            objectName: "btShareDeviceInfo"
            visible: screen.page.bDeviceInfoOffered
            glyph: "videocam"
            text: Strings.get("device_info")
            detail: Strings.get("report_the_brands_and_models_of_your_cameras_")
            onClicked: screen.page.btShareDeviceInfo()
        }
    }
}
