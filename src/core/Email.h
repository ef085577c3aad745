#pragma once

#include <QString>
#include <QUrl>

/// E-mails that the user completes and sends in their own program. An empty address means the support address.
/// These are called on the UI thread and return at once; the user is told of a failure.
namespace Utility {

/// A text of more than 1000 characters is attached as a file, which is put into the pictures folder.
void EmailTextAsync(const QString& sSubject, const QString& seMailAddress, const QString& sBodyText);

/// Opens a mailto link. With `bDebugging` the log goes to the clipboard, for the user to paste.
void EmailTextbyLaunch(bool bDebugging, const QString& seMailAddress, const QString& sSubject,
                       const QString& sBodyText);

/// With `bDebugging` the body is the log, which is also attached when it is long.
void EmailLongText(bool bDebugging, const QString& seMailAddress, const QString& sSubject, const QString& sBodyText);

/// An e-mail with headings for the user's suggestions.
void EmailFeedback(const QString& seMailAddress = {});

/// The given address, else the support address. When that is not set the user is told so and the result is empty.
QString RecipientOrSupport(const QString& seMailAddress);

/// A link that opens an e-mail with exactly these values.
QUrl MailtoLink(const QString& sRecipient, const QString& sSubject, const QString& sBody);

}  // namespace Utility
