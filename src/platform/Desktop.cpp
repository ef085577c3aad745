/*
 * Carries out the app's requests to a Linux desktop: notifications over the D-Bus session bus,
 * e-mail through xdg-email, addresses through Qt, and clipboard writes. Callers reach the one
 * shared object through a static accessor, which prefers a replacement if one is set. The two
 * methods that wait are coroutines: a Qt signal sets an event, and the coroutine resumes from it.
 * Sharing a link has no path of its own and ends in the e-mail one.
 */
#include "platform/Desktop.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include "platform/Async.h"

namespace {

QDBusMessage NotifyCall(const Toast& toast) {
    QVariantMap hints{{"desktop-entry", "kestrove"},
                      {"sound-name", "message-new-instant"},
                      {"x-kestrove-launch", toast.sLaunchArgument}};
    if (!toast.sImageSource.isEmpty()) hints.insert("image-path", toast.sImageSource);
    // The body is markup, and holds names that come from the network.
    const QString sBody = toast.lines.join('\n').toHtmlEscaped();
    // QtDBus derives the message signature from the C++ types, so these two need exactly an
    // unsigned and a signed 32-bit integer. A plain int for the first would not match Notify.
    constexpr quint32 kReplacesNone = 0;
    constexpr qint32 kDefaultDuration = -1;

    auto call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                               "org.freedesktop.Notifications", "Notify");
    call.setArguments(
        {"Kestrove", kReplacesNone, "kestrove", toast.sTitle, sBody, QStringList(), hints, kDefaultDuration});
    return call;
}

QClipboard& Clipboard() {
    // The cast gives null both without an application object and with a console-only
    // QCoreApplication, so either case throws here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        throw Error(ErrorKind::Denied, "There is no clipboard without a window.");
    }
    return *QGuiApplication::clipboard();
}

/// A desktop that follows the freedesktop.org conventions.
class FreeDesktop final : public Desktop {
public:
    Task<bool> ShowToastAsync(Toast toast) override {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) co_return false;

        const AsyncEvent answered;
        const QDBusPendingCallWatcher call(bus.asyncCall(NotifyCall(toast)));
        QObject::connect(&call, &QDBusPendingCallWatcher::finished, [answered] { answered.Set(); });
        co_await answered.WaitAsync();
        // A service that does not answer may show the toast all the same, so that is not worth another try.
        const QDBusError error = call.error();
        // Other errors, such as an unknown service where no notification daemon runs, end in false
        // instead.
        if (error.type() == QDBusError::Failed) throw Error(ErrorKind::Other, error.message());
        co_return !call.isError();
    }

    bool Launch(const QUrl& uri) override { return QDesktopServices::openUrl(uri); }

    Task<> ComposeEmailAsync(EmailMessage message) override {
        // The recipient goes last without an option name, so a leading dash would make xdg-email
        // read it as an option.
        if (message.sRecipient.startsWith('-'))
            throw Error(ErrorKind::InvalidArgument, "The e-mail address is not valid.");
        QStringList arguments{"--utf8"};
        if (!message.sSubject.isEmpty()) arguments << "--subject" << message.sSubject;
        // One argument may have 128 KiB, and xdg-email passes the body on as one, percent-encoded.
        if (!message.sBody.isEmpty()) arguments << "--body" << message.sBody.left(10'000);
        for (const QString& sPath : message.attachments) arguments << "--attach" << sPath;
        if (!message.sRecipient.isEmpty()) arguments << message.sRecipient;

        // It may run as long as the e-mail program does, and destroying the object would kill it.
        auto* const process = new QProcess;
        const AsyncEvent failed;
        const CancelToken ended;
        // Captures by value, because it may run long after the coroutine has stopped waiting. The
        // failure is recorded before the wait is ended, so the woken coroutine finds it.
        const auto onEnd = [=](bool bSucceeded) {
            if (!bSucceeded) failed.Set();
            ended.Cancel();
            process->deleteLater();
        };
        QObject::connect(process, &QProcess::finished, [=](int iExitCode) { onEnd(iExitCode == 0); });
        // A program that cannot be started emits this signal and never finished(), so both are
        // needed. After a crash both may come, and a second deleteLater() does no harm.
        QObject::connect(process, &QProcess::errorOccurred, [=] { onEnd(false); });
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start("xdg-email", arguments);
        if (co_await failed.WaitAsync(10s, ended)) {
            throw Error(ErrorKind::NotFound, "No e-mail program could be started.");
        }
    }

    /// These desktops have no share pane; e-mail is the way that all of them have.
    Task<> ShareAsync(QString sTitle, QString sDescription, QUrl link) override {
        // With an empty description the text would begin with two line breaks, which trimmed()
        // removes.
        return ComposeEmailAsync({.sSubject = sTitle, .sBody = (sDescription + "\n\n" + link.toString()).trimmed()});
    }

    void SetClipboardText(const QString& sText) override { Clipboard().setText(sText); }

    void SetClipboardFile(const QString& sPath) override {
        QClipboard& clipboard = Clipboard();
        const QUrl file = QUrl::fromLocalFile(sPath);
        auto data = std::make_unique<QMimeData>();
        data->setUrls({file});
        // File managers of the GNOME family read this format: the action on the first line, then
        // the percent-encoded address, where a space is %20.
        data->setData("x-special/gnome-copied-files", "copy\n" + file.toEncoded());
        clipboard.setMimeData(data.release());
    }
};

// Empty means the real desktop. No lock guards it, so replacing and reading belong on one thread.
std::shared_ptr<Desktop> g_replacement;

}  // namespace

std::shared_ptr<Desktop> Desktop::Current() {
    static const auto real = std::make_shared<FreeDesktop>();
    return g_replacement ? g_replacement : real;
}

void Desktop::Replace(std::shared_ptr<Desktop> desktop) {
    g_replacement = std::move(desktop);
}
