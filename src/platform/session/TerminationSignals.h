#pragma once

#include <functional>

#include <QSocketNotifier>

/// Turns SIGTERM, SIGINT and SIGHUP into a call from the event loop, for as long as it lives. One at a time.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();

private:
    QSocketNotifier _notifier;
};
