#include "core/Email.h"

#include "core/AppInfo.h"
#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/UserReports.h"
#include "platform/Desktop.h"

namespace {

constexpr qsizetype kMaxBodyLength = 1000;

Task<> ShowFailureOfAsync(Task<> composing) {
    try {
        co_await composing;
    } catch (const std::exception& ex) {
        Utility::ShowMessageAsync("Sorry, the following error occurred:" + MessageOf(ex));
    }
}

QString SubjectOrLogTitle(const QString& sSubject, bool bDebugging) {
    return sSubject.isEmpty() && bDebugging ? "Debugging log of " + Utility::GetAppNameVer() : sSubject;
}

Task<> ComposeTextAsync(EmailMessage message, QString sBodyText) {
    if (message.sRecipient.isEmpty()) co_return;
    message.sBody = "Please check your spam folder if you do not see our response within two business days. " + NL +
                    Utility::GetAppNameVer() + NL;
    if (sBodyText.size() > kMaxBodyLength) {
        const QString sFileName = Utility::GetAppPackageName() + "_email_attachment.txt";
        message.sBody += "The debugging is too long for the email body, so only a part of it is shown." + NL + "If " +
                         sFileName + " is not attached to the email, please attach it manually." + NL + NL + sBodyText +
                         NL;
        const QString sFolder = Folders::Pictures();
        co_await Utility::WriteAllTextAsync(sFolder, sFileName, message.sBody);
        // Not every e-mail program takes an attachment from another program.
        Desktop::Current()->Launch(QUrl::fromLocalFile(sFolder));
        message.attachments << FileSystem::Child(sFolder, sFileName);
        message.sBody.truncate(kMaxBodyLength);
    } else if (!sBodyText.isEmpty()) {
        message.sBody += sBodyText + NL;
    }
    co_await Desktop::Current()->ComposeEmailAsync(message);
}

Task<> LaunchMailtoAsync(EmailMessage message, bool bDebugging) {
    if (message.sRecipient.isEmpty()) co_return;
    if (bDebugging) {
        co_await Utility::CopyToClipboard(PCLUtility::GetLog());
        message.sBody += NL + "The log has been copied to the clipboard.  Please paste it here: " + NL;
    }
    if (!Desktop::Current()->Launch(Utility::MailtoLink(message.sRecipient, message.sSubject, message.sBody))) {
        Utility::ShowAndLogMessage(
            "Failed to launch the default email application.  Please make sure a default email application exists on "
            "your device. ");
    }
}

Task<> ComposeLongTextAsync(EmailMessage message, bool bDebugging, QString sBodyText) {
    if (message.sRecipient.isEmpty()) co_return;
    message.sBody = Utility::GetAppNameVer() + NL;
    const QString sText = bDebugging ? PCLUtility::GetLog() : sBodyText;
    if (bDebugging && sText.size() > kMaxBodyLength) {
        const QString sFile = FileSystem::Child(Folders::Local(), "Message.txt");
        co_await Utility::WriteAlltextAsync(sFile, sText);
        co_await Utility::CopyToClipboard(sText);
        message.attachments << sFile;
        message.sBody =
            "The debugging log may be too long for the email body, so only a part of it is shown.  The entire log is "
            "attached to the email.  Please examine it before sending it out." +
            NL + "If there is no attachment, please paste the log here.  The log is already copied to the clipboard." +
            NL;
    }
    message.sBody += sText + NL;
    co_await Desktop::Current()->ComposeEmailAsync(message);
}

}  // namespace

void Utility::EmailTextAsync(const QString& sSubject, const QString& seMailAddress, const QString& sBodyText) {
    const EmailMessage message{RecipientOrSupport(seMailAddress),
                               sSubject.isEmpty() ? "From app: " + PCLUtility::sAppName : sSubject};
    Detach(ShowFailureOfAsync(ComposeTextAsync(message, sBodyText)));
}

void Utility::EmailTextbyLaunch(bool bDebugging, const QString& seMailAddress, const QString& sSubject,
                                const QString& sBodyText) {
    const EmailMessage message{RecipientOrSupport(seMailAddress), SubjectOrLogTitle(sSubject, bDebugging),
                               GetAppNameVer() + NL + sBodyText};
    Detach(ShowFailureOfAsync(LaunchMailtoAsync(message, bDebugging)));
}

void Utility::EmailLongText(bool bDebugging, const QString& seMailAddress, const QString& sSubject,
                            const QString& sBodyText) {
    const EmailMessage message{RecipientOrSupport(seMailAddress), SubjectOrLogTitle(sSubject, bDebugging)};
    Detach(ShowFailureOfAsync(ComposeLongTextAsync(message, bDebugging, sBodyText)));
}

void Utility::EmailFeedback(const QString& seMailAddress) {
    const QString sRoom = NL.repeated(3);
    EmailTextAsync(
        "Feedback for  " + GetAppNameVer(), seMailAddress,
        "Suggestion for improvement:" + sRoom + "Suggested new features:" + sRoom + "Other comments:" + sRoom);
}

QString Utility::RecipientOrSupport(const QString& seMailAddress) {
    if (!seMailAddress.isEmpty()) return seMailAddress;
    const QString sSupport = GetOrSetDefaultSettingValue(Settings::SupportEmailAddress).trimmed();
    if (sSupport.isEmpty()) ShowAddressNotSet(Settings::SupportEmailAddress);
    return sSupport;
}

QUrl Utility::MailtoLink(const QString& sRecipient, const QString& sSubject, const QString& sBody) {
    return QUrl::fromEncoded("mailto:?to=" + QUrl::toPercentEncoding(sRecipient, "@") + "&subject=" +
                             QUrl::toPercentEncoding(sSubject) + "&body=" + QUrl::toPercentEncoding(sBody));
}
