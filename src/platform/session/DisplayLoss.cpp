#include "platform/session/DisplayLoss.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace {

// What Qt writes just before it calls exit(1): from its event loop, or from Xlib's handler of a broken connection.
const QLatin1String kBroken("The X11 connection broke");
// The GLib source through which Qt's event loop reads the X server.
constexpr char kDisplaySource[] = "[Qt] XcbEventSource";

std::function<void()> onLoss;
QtMessageHandler previous = nullptr;

[[noreturn]] void EndAtOnce() {
    std::fputs("The display has gone where the work under way cannot be finished: Kestrove ends at once.\n", stderr);
    std::fflush(nullptr);
    _exit(EXIT_FAILURE);
}

bool IsDisplaySource(GSource* source) {
    const char* sName = source ? g_source_get_name(source) : nullptr;
    return sName && std::strcmp(sName, kDisplaySource) == 0;
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& sMessage) {
    previous(type, context, sMessage);
    if (type != QtWarningMsg || !sMessage.startsWith(kBroken)) return;

    // From here on, returning would let Qt call exit().
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) EndAtOnce();
    GSource* const source = g_main_current_source();
    if (!IsDisplaySource(source)) EndAtOnce();
    // Each turn of the loop that read the display would come back here.
    g_source_destroy(source);
    onLoss();
    QEventLoop().exec();
    EndAtOnce();
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> onDisplayLoss) {
    Q_ASSERT(!onLoss);
    onLoss = std::move(onDisplayLoss);
    previous = qInstallMessageHandler(Handle);
}

DisplayLoss::~DisplayLoss() {
    qInstallMessageHandler(previous);
    onLoss = nullptr;
}
