#pragma once

#include <memory>

#include <QStringList>
#include <QUrl>

#include "platform/Task.h"

/// A notification outside the window. Its texts are plain.
struct Toast {
    QString sTitle;
    QStringList lines;
    QString sImageSource;     ///< A path or a file address; empty for none.
    QString sLaunchArgument;  ///< A query string that says what the toast is about.
};

struct EmailMessage {
    QString sRecipient;
    QString sSubject;
    QString sBody;
    QStringList attachments;  ///< Paths.
};

/// What the user's desktop does for the app. Called on the UI thread, through core/Shell.h and core/Email.h.
/// Failures are thrown.
class Desktop {
public:
    /// The real desktop, unless a test has replaced it.
    static std::shared_ptr<Desktop> Current();
    /// Null brings the real one back.
    static void Replace(std::shared_ptr<Desktop> desktop);

    virtual ~Desktop() = default;

    /// False when this desktop shows no notifications.
    virtual Task<bool> ShowToastAsync(Toast toast) = 0;
    /// Opens an address, a file or a folder in the program that the user has for it. False when there is none.
    virtual bool Launch(const QUrl& uri) = 0;
    /// Opens the message in the user's e-mail program.
    virtual Task<> ComposeEmailAsync(EmailMessage message) = 0;
    /// Offers a link for passing on.
    virtual Task<> ShareAsync(QString sTitle, QString sDescription, QUrl link) = 0;
    virtual void SetClipboardText(const QString& sText) = 0;
    /// Puts a file on the clipboard as a file manager does.
    virtual void SetClipboardFile(const QString& sPath) = 0;
};
