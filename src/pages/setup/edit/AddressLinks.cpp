/*
 * Serves the add/edit page's buttons that copy, open or look up addresses. The handlers read the
 * form, set-up and test at the moment of the click and keep no copies, so they act on the latest
 * values. An empty address leads to a message in place of the action. Looking up a camera's
 * address goes through LookUpAsync, which asks the user before opening an outside site.
 */
#include "pages/setup/edit/AddressLinks.h"

#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"

namespace {

constexpr Setting<QString> kDatabaseAddress{"CameraDatabaseAddress", [] { return QString(""); }};
constexpr auto kNoSnapshotURL = "ONVIF Snapshot URL is empty.";
constexpr auto kNoWebURL = "Web URL is empty.";

/// Tells the user when the address is empty.
bool IsKnown(const QString& sAddress, const char* whenEmpty) {
    if (sAddress.isEmpty()) Utility::ShowMessageAsync(whenEmpty);
    return !sAddress.isEmpty();
}

/// The camera chose this address, so it may be one that no browser should get.
void Open(const QString& sAddress) {
    if (!Utility::LaunchWebAddress(QUrl(sAddress))) PCLUtility::AddLog("This address was not opened: " + sAddress);
}

// Callers detach this and pass a temporary string, so it is taken by value to last through the
// wait for the dialog.
Task<> LookUpAsync(QString sWhatFor) {
    // Read anew at each click, because the flag that offers the button is set once, when the page
    // is built.
    const auto sDatabase = Utility::GetOrSetDefaultSettingValue(kDatabaseAddress);
    if (sDatabase.isEmpty()) co_return Utility::ShowAddressNotSet(kDatabaseAddress);

    const auto sMessage =
        XRUtils::GetString("you_will_be_directed_to_a_third_party_network_camera_database_") + sWhatFor;
    if (co_await Utility::ShowConfirmationDialogAsync(XRUtils::GetString("url_lookup"), sMessage,
                                                      XRUtils::GetString("ok"), XRUtils::GetString("cancel"))) {
        Utility::LaunchWebAddress(QUrl::fromUserInput(sDatabase).resolved(QUrl("/sources.aspx")));
    }
}

}  // namespace

// Holds references only, so the three objects must outlive this one. The page ensures that by
// declaring them before it.
AddressLinks::AddressLinks(const CameraForm& form, const ONVIFSetup& setup, const StreamTest& test)
    : _form(form),
      _setup(setup),
      _test(test),
      _bLookUpOffered(Utility::IsAddressSet(kDatabaseAddress)),
      _bFAQOffered(Utility::IsAddressSet(Settings::ServerAddress)) {}

void AddressLinks::btURLLookup_Click() {
    Detach(LookUpAsync(XRUtils::GetString("please_look_for_") + ToString(_form.nvtType) +
                       XRUtils::GetString("_url_for_your_model")));
}

void AddressLinks::btSnapshotURLLookup_Click() {
    Detach(LookUpAsync(XRUtils::GetString("please_look_for_snapshot_url_for_your_model_")));
}

void AddressLinks::btOpenONVIFSnapshotURL_Click() {
    if (IsKnown(_setup.sONVIFSnapshotURL, kNoSnapshotURL)) Open(_setup.sONVIFSnapshotURL);
}

void AddressLinks::btONVIFSnapshotURL_Click() {
    if (IsKnown(_setup.sONVIFSnapshotURL, kNoSnapshotURL)) Detach(Utility::CopyToClipboard(_setup.sONVIFSnapshotURL));
}

void AddressLinks::btCopyRTSURL_Click() {
    if (IsKnown(_test.sRTSPURL, "RTSP URL is empty.")) Detach(Utility::CopyToClipboard(_test.sRTSPURL));
}

void AddressLinks::btOpenWebURL_Click() {
    if (IsKnown(_setup.sWebURL, kNoWebURL)) Open(_setup.sWebURL);
}

// Confirms with a message, which the other copy buttons do not.
void AddressLinks::btCopyWebURL_Click() {
    if (!IsKnown(_setup.sWebURL, kNoWebURL)) return;
    Detach(Utility::CopyToClipboard(_setup.sWebURL));
    Utility::ShowMessageAsync("Web URL copied to clipboard.");
}

void AddressLinks::btPortInfotInfo_Click() {
    Utility::ShowMessageAsync(
        "The information about ports used by Kestrove is primarily for helping you set up port forwarding required by "
        "WAN access to your device.  The RTSP port depends on the transport protocol, and the video test is required "
        "for it to be retrieved.");
}

void AddressLinks::faq_Click() {
    // An empty result is taken to mean that no server address is set, and the user is told so.
    const auto sPage = Utility::GetServerURL("/Home/FAQ");
    if (sPage.isEmpty()) return Utility::ShowAddressNotSet(Settings::ServerAddress);
    Utility::LaunchWebAddress(QUrl(sPage));
}
