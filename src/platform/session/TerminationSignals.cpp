/*
 * Carries a signal from its handler to the event loop through an eventfd: the handler adds one to
 * the counter, and the notifier then runs `onSignal` on the loop, free of the limits on signal
 * handlers.
 */
#include "platform/session/TerminationSignals.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <csignal>

namespace {

// Never closed: a handler may be running on another thread at any time.
int Event() {
    static const int iDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return iDescriptor;
}

void Notify(int) {
    const int iErrno = errno;
    eventfd_write(Event(), 1);
    errno = iErrno;
}

void Handle(void (*handler)(int)) {
    for (const int iSignal : {SIGTERM, SIGINT, SIGHUP}) std::signal(iSignal, handler);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : _notifier(Event(), QSocketNotifier::Read) {
    QObject::connect(&_notifier, &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
        eventfd_t count = 0;
        // Reading resets the counter, so three signals that arrive before the loop runs make one
        // call.
        if (eventfd_read(Event(), &count) == 0) onSignal();
    });
    // Comes after the notifier has created the descriptor, so that a handler is never the first to
    // run that static initialisation.
    Handle(Notify);
}

TerminationSignals::~TerminationSignals() {
    Handle(SIG_DFL);
}
