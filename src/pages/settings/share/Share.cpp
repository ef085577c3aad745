/*
 * Acts on the user's wish to share, review or send feedback, using addresses kept in the settings.
 * The constructor works out which of these to offer, and the share and review handlers check their
 * address again when clicked, telling the user if it is not set.
 */
#include "pages/settings/share/Share.h"

#include "core/Dialogs.h"
#include "core/Email.h"
#include "core/Reports.h"
#include "core/Reviews.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "core/Text.h"

using Utility::GetOrSetDefaultSettingValue;
using XRUtils::GetString;

// These flags are worked out once per page object and exposed as constant properties, so an
// address changed later shows up when the page is next built.
Share::Share()
    : _bShowReviewButton(Utility::IsReviewOffered()),
      _bShareOffered(Utility::IsAddressSet(Settings::ProductPageAddress)),
      _bFeedbackOffered(Utility::IsAddressSet(Settings::SupportEmailAddress)),
      _bDeviceInfoOffered(Utility::IsAddressSet(Settings::ServerAddress)) {}

void Share::btShareClick() {
    // Trimmed first, so an address of nothing but spaces counts as not set.
    const QString sAddress = GetOrSetDefaultSettingValue(Settings::ProductPageAddress).trimmed();
    if (sAddress.isEmpty()) return Utility::ShowAddressNotSet(Settings::ProductPageAddress);
    Utility::SimpleShare(GetString("kestrove_a_modern_ip_camera_monitor"),
                         GetString("kestrove_is_a_modern_ip_camera_monitor_supporting_10_000_different_models"),
                         Utility::WithDefaultScheme(sAddress));
}

void Share::btReviewClick() {
    if (GetOrSetDefaultSettingValue(Settings::ReviewPageAddress).trimmed().isEmpty()) {
        return Utility::ShowAddressNotSet(Settings::ReviewPageAddress);
    }
    // The review is marked as done on the click itself, before the web page opens; whether the
    // user goes on to write one is not known here.
    Utility::setIsReviewedAsync(true);
    Utility::LaunchWebAddress(Settings::ReviewPageAddress);
    Utility::LogMessageJsonAsync("Clicked review button.");
    Utility::ShowMessageAsync(
        GetString("we_solely_rely_on_genuine_users_like_you_to_review_our_apps_and_shun_sponsored_reviews_thank_you_"
                  "for_any_constructive_review_that_you_have_kindly_provide_"));
}

void Share::btFeedbackClick() {
    Utility::EmailFeedback();
}
