/*
 * Turns failures into log entries, error reports and an offer to write an e-mail. The installed
 * handler sorts out failures of the environment and sends the others through
 * ProcessUnhandledException to ReportErrorAsync. That logs on the calling thread and then posts
 * OfferEmailAsync to the main thread, where the user is asked. Masked copies of the texts travel
 * between the two, not the exception.
 */
#include "core/UserReports.h"

#include <QScopeGuard>
#include <QTextStream>

#include "core/AppInfo.h"
#include "core/Dialogs.h"
#include "core/Email.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"
#include "platform/Desktop.h"
#include "platform/Diagnostics.h"
#include "platform/MainThread.h"

namespace {

// Gives a first line for the report, complete with its line break, or an empty text when there is
// nothing special about the stack trace.
QString ReportPrefix(const QString& sStackTrace) {
    const QString sKnownSource = "Vaz.UI.Toolkit.VisibleBoundsPadding";
    if (sStackTrace.isEmpty()) return "sStackTrace is null or empty. " + NL;
    return sStackTrace.contains(sKnownSource) ? "Known " + sKnownSource + " related exception." + NL : "";
}

Task<> OfferEmailAsync(QString sErrorMessage, QString sAppInfo, QString sStackTrace) {
    if (!Utility::HasDialogHost()) {
        PCLUtility::AddLog("dispatcher is null in ReportErrorAsync()");
        co_return;
    }
    // A failure that repeats, as in a timer, must not pile up questions.
    static bool bAsking = false;
    // The exchange sets the flag and tests its former value in one step. No lock is needed, since
    // ReportErrorAsync posts this coroutine to the main thread.
    if (std::exchange(bAsking, true)) co_return;
    // Must come after the test above: a call that is turned away would otherwise clear the flag of
    // the question still open. The guard lives as long as the coroutine, so the flag stays set
    // while the dialog waits and is cleared on every way out, exceptions included.
    const auto asked = qScopeGuard([] { bAsking = false; });

    // Without a support address there is nobody to write to: the failure is told, and no e-mail is offered.
    if (!Utility::IsAddressSet(Settings::SupportEmailAddress))
        co_return Utility::ShowMessageAsync("Error: " + sErrorMessage);
    const QString sQuestion =
        " Error: " + sErrorMessage + NL +
        " We apologize for this inconvenience. Could you kindly report this error to us via email?";
    if (!co_await Utility::ShowConfirmationDialogAsync("Error Report", sQuestion, "Yes", "No")) co_return;

    const QString sRecipient = Utility::RecipientOrSupport({});
    if (sRecipient.isEmpty()) co_return;
    const QString sBody = sErrorMessage + NL + " Stack trace: " + sStackTrace + NL +
                          "Brief description of the action leading to this error:";
    if (!Desktop::Current()->Launch(Utility::MailtoLink(sRecipient, "Error report for " + sAppInfo, sBody))) {
        Utility::ShowAndLogMessage("Failed to launch the default email application to send the error report.");
    }
}

}  // namespace

// Returns once the question is posted, without waiting for the user. The exception is used only
// before that, since the pointer need not be valid later.
void Utility::ReportErrorAsync(const QString& sErrorMessage, const std::exception* ex, const QString& sCallerName,
                               const QString& sAppInfo) {
    int iLastWorkingPosition = 0;
    try {
        QString sShown = sErrorMessage;
        QString sStackTrace;
        if (ex) {
            sStackTrace = PCLUtility::RetrieveStackTrace(*ex);
            const QString sText = ReportPrefix(sStackTrace) + "Exception: " + MessageOf(*ex) + NL +
                                  "From: " + sCallerName + NL + "Type: " + Diagnostics::TypeName(*ex) + NL +
                                  "Stack trace: " + sStackTrace;
            LogMessageJsonAsync(sText);
            PCLUtility::AddLog(sText);
            // Only an empty message is replaced by the exception's own; a caller's wording takes
            // precedence.
            if (sShown.isEmpty()) sShown = MessageOf(*ex);
        } else {
            LogMessageJsonExAsynch("Error report. ex?.Message is null. " + sErrorMessage, nullptr);
        }

        // From here on, a failure lies in preparing or posting the question; 0 means that it came
        // while the report was put together and logged.
        iLastWorkingPosition = 1;
        // The captures are evaluated here, on the calling thread, so the dialog and the e-mail get
        // texts that are already masked.
        PostToMainThread([sShown = PCLUtility::MaskSecrets(sShown), sStackTrace = PCLUtility::MaskSecrets(sStackTrace),
                          sApp = sAppInfo.isEmpty() ? GetAppNameVer() : sAppInfo] {
            Detach(OfferEmailAsync(sShown, sApp, sStackTrace), "Exception from dispatcher.RunAsync():");
        });
    } catch (const std::exception& inner) {
        LogMessageJsonExAsynch(
            QString("Exception in ReportErrorAsync(). iLastWorkingPosition: %1, Message: ").arg(iLastWorkingPosition) +
                sErrorMessage,
            inner);
    }
}

void Utility::ShowAndLogMessage(const QString& sMessage) {
    ShowMessageAsync(sMessage);
    LogMessageJsonAsync(sMessage);
}

// The exception's message is appended to the translated apology, and the caller's name goes into
// the logged report, not into the question.
void Utility::ShowAndLogException(const std::exception& ex, std::source_location caller) {
    ReportErrorAsync(XRUtils::GetString("sorry_an_error_has_just_occurred_please_report_this_error_") + MessageOf(ex),
                     &ex, Diagnostics::FunctionName(caller));
}

// Logs the details before anything else, so they are recorded even when the user is not asked.
void Utility::ProcessUnhandledException(const std::exception& ex) {
    Guarded("Exception in Application_UnhandledException(): ", [&] {
        const QString sMessage = MessageOf(ex);
        PCLUtility::AddLog("Unhandled exception: " + sMessage + NL + "Type: " + Diagnostics::TypeName(ex) + NL +
                           "Stack trace: " + PCLUtility::RetrieveStackTrace(ex));
        // Leaves only the lambda: such a failure is not reported to the user, but the two calls
        // after Guarded still run.
        if (sMessage.contains("compression")) return;
        ReportErrorAsync(
            "We are sorry but the operation has to be stopped due to an unknown error.  Please help us identify the "
            "issue "
            "so that we can address it as soon as possible. Error:" +
                NL + sMessage,
            &ex, "ProcessUnhandledException");
    });
    PCLUtility::AddLogEx(ex);
    Diagnostics::BreakIfDebugged();
}

void Utility::InstallFailureHandler() {
    SetFailureHandler([](const std::exception& ex, std::source_location where) {
        // The place is logged first, because neither branch below receives it.
        PCLUtility::AddLog("Exception from " + Diagnostics::FunctionName(where) + "():");
        if (IsEnvironmentFailure(ex)) {
            PCLUtility::AddLogEx(ex);
        } else {
            ProcessUnhandledException(ex);
        }
    });
}

void Utility::DebugBackstack(const QStringList* backStack, const QString& sTitle) {
    QTextStream out(stdout);
    // A null list prints one line and no title, while an empty list prints the title alone.
    if (!backStack) {
        out << "Frame is null\n";
        return;
    }
    out << sTitle << '\n';
    for (const QString& sPageType : *backStack) {
        out << (sPageType.isEmpty() ? "PageStackEntry is null" : "Source: " + sPageType) << '\n';
    }
}
