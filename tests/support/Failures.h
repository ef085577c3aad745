#pragma once

#include <optional>

#include "platform/Error.h"
#include "support/Wait.h"

/// The kind of `Error` that `work` throws; nothing when it succeeds.
template <typename Work>
std::optional<ErrorKind> FailureOf(Work work) {
    try {
        work();
        return std::nullopt;
    } catch (const Error& ex) {
        return ex.Kind();
    }
}

/// The same for a task, which is run to its end.
template <typename T>
std::optional<ErrorKind> FailureOf(Task<T> task) {
    return FailureOf([&] { Await(std::move(task)); });
}

inline void PrintTo(ErrorKind kind, std::ostream* out) {
    *out << ToString(kind).toStdString();
}
