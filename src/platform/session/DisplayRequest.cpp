/*
 * Asks the desktop's screen saver service over D-Bus to stay away, and withdraws the request when
 * the object ends. The constructor only sends the call; the number that comes back goes into the
 * shared `Inhibition`, whose destructor returns it to the service.
 */
#include "platform/session/DisplayRequest.h"

#include <optional>

#include <QDBusConnection>
#include <QDBusPendingReply>

namespace {

QDBusPendingCall CallScreenSaver(const QString& sMethod, const QVariantList& arguments) {
    constexpr auto kService = "org.freedesktop.ScreenSaver";
    auto call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/ScreenSaver", kService, sMethod);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().asyncCall(call);
}

}  // namespace

// Shared with the pending call, so that a request that ends before its answer is still withdrawn.
struct DisplayRequest::Inhibition {
    // Stays empty when the service answers with an error or there is no session bus, and then
    // nothing is withdrawn.
    std::optional<uint> cookie;

    ~Inhibition() {
        if (cookie) CallScreenSaver("UnInhibit", {*cookie});
    }
};

DisplayRequest::DisplayRequest() : _inhibition(std::make_shared<Inhibition>()) {
    if (!QDBusConnection::sessionBus().isConnected()) return;
    auto* watcher = new QDBusPendingCallWatcher(CallScreenSaver("Inhibit", {"Kestrove", "Showing cameras"}));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, inhibition = _inhibition] {
        if (const QDBusPendingReply<uint> reply = *watcher; reply.isValid()) inhibition->cookie = reply.value();
        // The watcher has no parent, so it must free itself, which also drops the lambda's share
        // of the inhibition.
        watcher->deleteLater();
    });
}
