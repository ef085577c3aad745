#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>

#include <QByteArray>
#include <QString>

#include "platform/Task.h"

/// Long enough for a busy machine. A test that passes never waits this long.
inline constexpr std::chrono::milliseconds kPatience = 60s;

/// Runs the event loop until `condition` holds. False when it did not in time.
[[nodiscard]] bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);

/// Runs the event loop for a while: only to show that something does not happen.
void RunFor(std::chrono::milliseconds duration);

/// Runs the event loop until `task` has ended, and gives its result or throws its exception.
template <typename T>
T Await(Task<T> task, std::chrono::milliseconds limit = kPatience) {
    if (!WaitFor([&] { return task.isReady(); }, limit)) throw std::runtime_error("The task did not end in time.");
    return task.operator co_await().await_resume();
}

// Readable failure messages.
inline void PrintTo(const QString& sText, std::ostream* out) {
    *out << '"' << sText.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.left(2000).toPercentEncoding(" !\"#$&'()*+,/:;<=>?@[]{}").toStdString() << '"';
}
