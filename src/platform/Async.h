#pragma once

// The building blocks of asynchronous code. Whatever waits here resumes on the thread that began to wait, through
// that thread's event loop. A thread must therefore let its coroutines end before it leaves its event loop.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <stop_token>

#include "platform/Error.h"
#include "platform/Task.h"

/// A flag that asks work to end. Copies share the flag; any thread may use them.
class CancelToken {
public:
    using Subscription = std::stop_callback<std::function<void()>>;

    void Cancel() const { _source.request_stop(); }
    bool IsCancelled() const { return _source.stop_requested(); }
    void ThrowIfCancelled(std::source_location where = std::source_location::current()) const;

    /// Calls `onCancel` on the cancelling thread, or at once if that has happened, as long as the result lives.
    [[nodiscard]] Subscription OnCancel(std::function<void()> onCancel) const {
        return Subscription(_source.get_token(), std::move(onCancel));
    }

    bool operator==(const CancelToken&) const = default;

private:
    std::stop_source _source;
};

/// Something that happens once. Copies share the state; any thread may set it, and any number may wait for it.
class AsyncEvent {
public:
    AsyncEvent();

    void Set() const;
    bool IsSet() const;

    Task<> WaitAsync() const;
    /// False when the time ran out or `cancel` came first.
    Task<bool> WaitAsync(std::chrono::milliseconds timeout, CancelToken cancel = {}) const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

/// A value that arrives later, such as a dialog's answer. Copies share it; the first `Set` counts.
template <typename T>
class Completion {
public:
    void Set(T value) const {
        std::call_once(_slot->once, [&] { _slot->value.emplace(std::move(value)); });
        _event.Set();
    }
    bool IsSet() const { return _event.IsSet(); }

    Task<T> WaitAsync() const {
        const auto slot = _slot;
        co_await _event.WaitAsync();
        co_return T(*slot->value);
    }

private:
    struct Slot {
        std::once_flag once;
        std::optional<T> value;
    };
    std::shared_ptr<Slot> _slot = std::make_shared<Slot>();
    AsyncEvent _event;
};

/// Waits for `duration`. False, and early, when cancelled: `while (co_await Delay(1s, _left)) { ... }`.
Task<bool> Delay(std::chrono::milliseconds duration, CancelToken cancel = {});

/// A long interval (a watchdog, a time-out) as it applies now: unchanged, unless a test has shortened such intervals
/// through `SetTimeScale` or the environment variable KESTROVE_TIME_SCALE.
std::chrono::milliseconds Scaled(std::chrono::milliseconds interval);
void SetTimeScale(double dFactor);

/// Mutual exclusion that may be held across awaits, granted in order of arrival. Not re-entrant.
class AsyncLock {
    struct State;
    struct Release {
        std::shared_ptr<State> state;
        void operator()(State*) const;
    };

public:
    using Guard = std::unique_ptr<State, Release>;

    AsyncLock();
    [[nodiscard]] Task<Guard> LockAsync();

private:
    std::shared_ptr<State> _state;
};

namespace detail {
Task<> RunOnWorker(std::function<void()> work);
void OnFailure(std::exception_ptr failure, std::source_location where) noexcept;
}  // namespace detail

/// Runs blocking or heavy `work` on a worker thread and gives its result or its exception.
template <typename Work, typename Result = std::invoke_result_t<Work&>>
Task<Result> RunOnWorker(Work work) {
    if constexpr (std::is_void_v<Result>) {
        co_await detail::RunOnWorker(std::ref(work));
    } else {
        std::optional<Result> result;
        co_await detail::RunOnWorker([&] { result.emplace(work()); });
        co_return std::move(*result);
    }
}

/// Receives what `Detach` and `Guarded` catch, on the thread where it was thrown. Cancellations are not passed on.
using FailureHandler = std::function<void(const std::exception& ex, std::source_location where)>;
void SetFailureHandler(FailureHandler handler);

/// Lets work run that nobody awaits, and reports what it throws.
template <typename T>
void Detach(Task<T> task, std::source_location where = std::source_location::current()) {
    [](Task<T> running, std::source_location startedAt) -> Task<> {
        try {
            co_await running;
        } catch (...) {
            detail::OnFailure(std::current_exception(), startedAt);
        }
    }(std::move(task), where);
}

/// Runs `work` and reports what it throws. For slots and click handlers: no exception may unwind through Qt.
template <typename Work>
void Guarded(Work&& work, std::source_location where = std::source_location::current()) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        detail::OnFailure(std::current_exception(), where);
    }
}

/// Held by work that quitting waits for: a recording being finished, a save, a teardown, a PTZ stop.
class PendingWork {
public:
    /// A recording is what the user trusts the app with, so quitting waits for its files however long they take; the
    /// rest it gives up after a while, since a camera that does not answer must not hold the app open.
    enum class Kind { Other, Recording };

    explicit PendingWork(Kind kind = Kind::Other);
    PendingWork(const PendingWork& other) : PendingWork(other._kind) {}
    PendingWork& operator=(const PendingWork& other);
    ~PendingWork();

    /// Ends when no such work is left.
    static Task<> AllDoneAsync();
    /// Ends when no work of that kind is left.
    static Task<> AllDoneAsync(Kind kind);
    /// False when some is left at the end of `timeout`.
    static Task<bool> AllDoneAsync(std::chrono::milliseconds timeout);

    /// Cancelled from the moment the program begins to end (controls/LifeCycle.h sets it): work that would wait
    /// longer than quitting may wait cuts its wait short then.
    static CancelToken& Quitting();

private:
    Kind _kind;
};
