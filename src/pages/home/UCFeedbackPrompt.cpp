#include "pages/home/UCFeedbackPrompt.h"

#include "core/Reports.h"
#include "core/Reviews.h"
#include "core/Settings.h"
#include "core/Shell.h"

void UCFeedbackPrompt::DetermineDisplay() {
    Set(_bVisible, Utility::IsAddressSet(Settings::ReviewPageAddress) && !Utility::IsReviewed() &&
                       Utility::isTimeToRequestReview());
}

void UCFeedbackPrompt::IncreasePositiveExperience() {
    Utility::IncreasePositiveExperience();
    DetermineDisplay();
}

void UCFeedbackPrompt::bt_Click(const QString& sButtonName) {
    Set(_bVisible, false);
    if (sButtonName == "btYes") {
        Utility::setIsReviewedAsync(true);
        if (Utility::LaunchWebAddress(Settings::ReviewPageAddress)) {
            Utility::LogMessageJsonAsync("Launched Windows Store review request.");
        }
    } else if (sButtonName == "btLater") {
        Utility::setNextReviewPoint();
        Utility::LogMessageJsonAsync("Feedback later.");
    } else if (sButtonName == "btNo") {
        Utility::setIsReviewedAsync(true);
        Utility::LogMessageJsonAsync("No review.");
    } else {
        Utility::LogMessageJsonAsync("Unknown button name in UCReview: " + sButtonName);
    }
}
