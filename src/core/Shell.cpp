/*
 * Passes toasts, shares, clipboard text, folders and addresses to the desktop object. The
 * coroutines here catch their own exceptions and turn them into a log entry, a report or a message
 * to the user, so a detached one has nobody else to tell. The launch functions answer with a bool
 * instead. Addresses and the conditions for offering a command are read from the settings at each
 * call, so a changed setting takes effect at the next one.
 */
#include "core/Shell.h"

#include <QRegularExpression>
#include <QSet>

#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Retry.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/Http.h"
#include "platform/MainThread.h"
#include "platform/SettingsStore.h"

namespace {

// Percent-encoding writes a blank as "%20" and a plus sign as "%2B", so turning "%20" into "+"
// stays unambiguous: the pair "a b" and "c+d" becomes "a+b=c%2Bd". A null value gives the name
// alone, while an empty one that is not null gives "name=".
QString QueryPair(const QString& sName, const QString& sValue) {
    const auto escaped = [](const QString& sText) {
        return QString(QUrl::toPercentEncoding(sText)).replace("%20", "+");
    };
    return sValue.isNull() ? escaped(sName) : escaped(sName) + '=' + escaped(sValue);
}

// A desktop that shows no toast answers false, which becomes a log entry here and not an exception
// for ShowToastAsync.
Task<> ShowOrLogAsync(Toast toast) {
    if (!co_await Desktop::Current()->ShowToastAsync(toast)) {
        PCLUtility::AddLog("Toast: " + toast.sTitle + NL + toast.lines.join(NL));
    }
}

// The parameters are copies because the coroutine can outlive its caller. The static set has no
// lock: ShowToast, the one caller, posts to the main thread.
Task<> ShowToastAsync(QString sTitle, QString sMessage, QString sImageSource, bool bShowOnlyOnce) {
    static QSet<QString> listToastMessages;
    if (bShowOnlyOnce) {
        if (listToastMessages.contains(sMessage)) co_return;
        // The message is entered before the toast is shown, so one that then fails is still left
        // out the next time. Title and image play no part in the comparison.
        listToastMessages.insert(sMessage);
    }
    try {
        // Blank lines are dropped: "A\r\n\r\nB" gives the two lines "A" and "B". The launch
        // argument carries the image path, escaped so that a '&' or '=' in it cannot split the
        // pair.
        const Toast toast{.sTitle = sTitle,
                          .lines = sMessage.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts),
                          .sImageSource = sImageSource,
                          .sLaunchArgument = QueryPair("action", Utility::sOpenImageFileTask) + '&' +
                                             QueryPair(Utility::sImagePathKey, sImageSource)};
        co_await Utility::RepeatTryActionAsync(
            [toast] { return ShowOrLogAsync(toast); },
            {.sStatementName = "ToastNotificationManager.CreateToastNotifier().Show(toast)", .sCaller = "ShowToast"});
    } catch (const std::exception& ex) {
        Utility::LogExceptionExclusive(ex, "Exception from ShowToast():", {ErrorKind::Unsupported});
    }
}

Task<> ShareAsync(QString sTitle, QString sDescription, QString sWebLink) {
    try {
        co_await Desktop::Current()->ShareAsync(sTitle, sDescription, QUrl(sWebLink));
    } catch (const std::exception& ex) {
        // A failure of the environment is shown to the user and logged; any other goes to the
        // error report without a message.
        if (Utility::IsEnvironmentFailure(ex)) {
            Utility::ShowMessageAsync(MessageOf(ex));
            PCLUtility::AddLogEx(ex);
        } else {
            Utility::LogMessageJsonExAsynch("Exception in SimpleShare():", ex);
        }
    }
}

QString FailureNotice(const std::exception& ex) {
    return XRUtils::GetString("an_error_occurred_please_report_it_to_us_if_this_keeps_happening_") + NL + MessageOf(ex);
}

}  // namespace

void Utility::ShowToast(const QString& sTitle, const QString& sMessage, const QString& sImageSource,
                        bool bShowOnlyOnce) {
    // The desktop keeps a history of notifications, and may show them on the lock screen.
    const QString sShown = PCLUtility::MaskSecrets(sMessage);
    // Captures copies, since the caller's references may be gone when the main thread gets to
    // this. The once-only check therefore sees the masked text, and two messages that differ only
    // in a masked part count as the same.
    PostToMainThread([=] { Detach(ShowToastAsync(sTitle, sShown, sImageSource, bShowOnlyOnce)); });
}

Task<> Utility::CopyToClipboard(QString sText) {
    if (sText.isEmpty()) {
        ShowMessageAsync("Nothing to copy to the clipboard.");
        co_return;
    }
    try {
        // The clipboard is set on the main thread, and an exception from there arrives here
        // through the co_await.
        co_await RunOnMainThread([sText] { Desktop::Current()->SetClipboardText(sText); });
    } catch (const std::exception& ex) {
        // Three outcomes: a denied access is only logged, a busy clipboard is only shown to the
        // user, and any other failure is both shown and reported.
        if (KindOf(ex) == ErrorKind::Denied) {
            PCLUtility::AddLog("The following exception is probably due to the app being in the background.");
            PCLUtility::AddLogEx(ex);
            co_return;
        }
        // The text is part of the message, so the user can still get at it when the clipboard did
        // not take it.
        ShowMessageAsync(FailureNotice(ex) + NL + "Text to be copied: " + NL + sText);
        if (KindOf(ex) != ErrorKind::Busy) {
            LogMessageJsonExAsynch("Exception from CopyToClipboard(). iLastWorkingLine: " + QString::number(__LINE__),
                                   ex);
        }
    }
}

void Utility::SimpleShare(const QString& sTile, const QString& sDescription, const QString& sWebLink) {
    Detach(ShareAsync(sTile, sDescription, sWebLink));
}

Task<bool> Utility::OpenFolderInExplorerAsync(QString captureFolder) {
    if (captureFolder.isEmpty()) {
        ShowMessageAsync("Unable to obtain the folder. Please report.");
        co_return false;
    }
    try {
        FileSystem::RequireFolder(captureFolder);  // the launcher would run a file
        const auto bOpened = co_await RepeatTryAsync(
            [captureFolder] { return Desktop::Current()->Launch(QUrl::fromLocalFile(captureFolder)); },
            {.sStatementName = "await Launcher.LaunchFolderAsync(_captureFolder)",
             .atExcludedExceptions = {ErrorKind::Busy, ErrorKind::Unreachable},
             .sCaller = "OpenFolderInExplorerAsync"});
        // An empty result, without an answer from the launcher, counts as not opened.
        co_return bOpened.value_or(false);
    } catch (const std::exception& ex) {
        LogOrReport("Exception from btOpenFolder_Click():", ex);
        ShowMessageAsync(FailureNotice(ex));
        co_return false;
    }
}

bool Utility::LaunchWebAddress(const QUrl& uri) {
    // The check comes first, so Launch never sees an address with another scheme.
    return Http::IsWebAddress(uri) && Desktop::Current()->Launch(uri);
}

bool Utility::LaunchWebAddress(const Setting<QString>& address) {
    const QString sAddress = GetOrSetDefaultSettingValue(address).trimmed();
    if (sAddress.isEmpty()) {
        ShowAddressNotSet(address);
        return false;
    }
    return LaunchWebAddress(QUrl(WithDefaultScheme(sAddress)));
}

// Trims as LaunchWebAddress does, so a setting of blanks counts as unset in both. The two must
// agree, or a command would be offered that then only reports a missing address.
bool Utility::IsAddressSet(const Setting<QString>& address) {
    return !GetOrSetDefaultSettingValue(address).trimmed().isEmpty();
}

// The threshold is inclusive: with a threshold of 5, a count of 5 gets the offer and a count of 4
// does not. Without a review page the two numbers are not read at all.
bool Utility::IsReviewOffered() {
    return IsAddressSet(Settings::ReviewPageAddress) &&
           GetOrSetDefaultSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY) >=
               GetOrSetDefaultSettingValue(Settings::AdDisplayPositiveExperienceThreshold);
}

bool Utility::IsSharingOffered() {
    return IsAddressSet(Settings::ProductPageAddress) || IsReviewOffered() ||
           IsAddressSet(Settings::SupportEmailAddress) || IsAddressSet(Settings::ServerAddress);
}

bool Utility::LaunchFile(const QString& sPath) {
    // An empty path is refused first, because it would turn into an empty URL.
    return !sPath.isEmpty() && Desktop::Current()->Launch(QUrl::fromLocalFile(sPath));
}

void Utility::ShowAddressNotSet(const Setting<QString>& address) {
    ShowMessageAsync(
        XRUtils::GetString("the_address_for_this_command_is_not_set_").arg(address.sKey, SettingsStore::Path()));
}
