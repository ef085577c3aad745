#include "pages/about/About.h"

#include <QLocale>

#include "controls/Commands.h"
#include "core/AppInfo.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "core/Text.h"
#include "pages/common/AboutData.h"

namespace {

QString TranslationCredit() {
    // A language without a credit gives back the key, which is shorter than this.
    constexpr qsizetype kShortestCredit = 20;
    const QString sCredit = XRUtils::GetString("translation_credit");
    const bool bFound = sCredit.size() >= kShortestCredit;
    PCLUtility::AddLog(bFound ? "Translation credit found." : "No translation credit found.");
    return bFound ? sCredit : QString();
}

}  // namespace

Task<> About::OnNavigatedTo(NavigationEvent event) {
    Guarded("Exception from OnNavigatedTo()", [&] {
        const auto data = event.Parameter<AboutData>();
        Set(_sAppVer, Utility::GetAppNameVer());
        Set(_sAbout, data.sAbout + NL + NL + TranslationCredit() + NL + NL + data.sReleaseNotes);
        Set(_sPrivacyPolicyUri, data.sPrivacyPolicyUri);
    });
    co_return;
}

void About::btCopy_Click() {
    Detach(Utility::CopyToClipboard(_sAbout));
    Utility::ShowMessageAsync(XRUtils::GetString("the_text_has_been_copied_to_the_clipboard_") + "  " +
                              XRUtils::GetString("length") + ": " + QLocale().toString(_sAbout.size()) +
                              " characters.");
}

void About::btPrivacyPolicy_Click() {
    if (_sPrivacyPolicyUri.isEmpty()) return Utility::ShowAddressNotSet(Settings::PrivacyPageAddress);
    Utility::LaunchWebAddress(QUrl(Utility::WithDefaultScheme(_sPrivacyPolicyUri)));
}
