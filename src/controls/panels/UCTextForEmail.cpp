/*
 * Runs a text panel from showing to closing. Its buttons copy the text or mail it, and mailing
 * first asks for a subject.
 */
#include "controls/panels/UCTextForEmail.h"

#include <QLocale>

#include "controls/Commands.h"
#include "core/Dialogs.h"
#include "core/Email.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "core/Strings.h"

namespace {

// Takes the text by value, because the task runs on after the click that started it has returned.
Task<> CopyAllAsync(QString sText) {
    co_await Utility::CopyToClipboard(sText);
    co_await Delay(600ms);
    Utility::ShowMessageAsync(XRUtils::GetString("the_text_has_been_copied_to_the_clipboard_") + "  " +
                              XRUtils::GetString("length") + ": " + QLocale().toString(sText.size()) + " characters.");
}

}  // namespace

void UCTextForEmail::Show(const QString& sText) {
    _sText = sText;
    emit textChanged();
    // Looked up at each showing, so an address set in the meantime counts.
    Set(_bMailOffered, Utility::IsAddressSet(Settings::SupportEmailAddress));
    Set(_bVisible, true);
    Set(_bSubjectBoxVisible, false);
}

void UCTextForEmail::abbCopyAll_Click() {
    RunCommand(CopyAllAsync(_sText), "Exception from abbCopyAll_Click():");
}

// Only opens the subject box and copies the text; `abbAccept_Click` does the mailing.
void UCTextForEmail::abbMail_Click() {
    Set(_bSubjectBoxVisible, true);
    Detach(Utility::CopyToClipboard(_sText));
}

void UCTextForEmail::abbAccept_Click() {
    // Without a subject the panel stays open, so that one can still be entered.
    if (_sSubject.isEmpty()) {
        Utility::ShowMessageAsync(XRUtils::GetString("please_enter_the_subject_of_the_email_"));
        return;
    }
    abbClose_Click();
    Set(_bSubjectBoxVisible, false);
    Utility::EmailTextAsync(_sSubject, {}, _sText);
}

void UCTextForEmail::abbClose_Click() {
    Set(_bVisible, false);
    emit Close();
}
