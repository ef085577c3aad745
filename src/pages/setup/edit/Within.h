#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>

#include "platform/Async.h"

/// What `task` gives, or nothing when `limit` passes or `cancel` comes first: for work that a user waits for, who is
/// to hear within that time whatever a device does. The task runs on to its end, so that what it has sent is heard out,
/// and what it gives then is dropped; what it throws in time is thrown, and later is reported.
template <typename T>
Task<std::optional<T>> WithinAsync(Task<T> task, std::chrono::milliseconds limit, CancelToken cancel = {},
                                   std::source_location where = std::source_location::current()) {
    struct Outcome {
        AsyncEvent ended;
        std::optional<T> value;
        std::exception_ptr failure;
        bool bAbandoned = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    [](Task<T> running, std::shared_ptr<Outcome> out, std::source_location startedAt) -> Task<> {
        try {
            out->value.emplace(co_await running);
        } catch (...) {
            out->failure = std::current_exception();
            if (out->bAbandoned) detail::OnFailure(out->failure, startedAt);
        }
        out->ended.Set();
    }(std::move(task), outcome, where);
    if (!outcome->ended.IsSet() && !co_await outcome->ended.WaitAsync(limit, cancel)) {
        outcome->bAbandoned = true;
        co_return std::nullopt;
    }
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    co_return std::move(outcome->value);
}
