/*
 * Lets coroutines wait for events, time, locks and worker threads without blocking their own
 * thread, and counts the work that quitting waits for. `Waker` is the base: it parks a coroutine
 * and resumes it through the event loop of the thread where it stopped. `AsyncEvent` adds a flag
 * that is set once, made from a cancel token, and delays, locks and the pending counts are built
 * on such events. Setters and waiters may be on different threads, so their common state sits
 * behind a mutex or in shared copies.
 */
#include "platform/Async.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <QThreadPool>
#include <QTimer>

namespace {

/// Suspends a coroutine until the first `Wake`, which may come from any thread.
class Waker {
public:
    // Several sources, such as an event, a timer and a cancellation, may call this; the first one
    // counts. If the coroutine is not parked yet, only the flag is kept, and `await_suspend` finds
    // it.
    void Wake() {
        const std::lock_guard lock(_mutex);
        if (!std::exchange(_bWoken, true) && _coroutine) {
            // Queued even on the same thread, so the coroutine does not run inside the caller of
            // `Wake`, which may hold a lock, as `AsyncLock::Release` does.
            QMetaObject::invokeMethod(_context, [this] { Resume(); }, Qt::QueuedConnection);
        }
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> coroutine) {
        const std::lock_guard lock(_mutex);
        // The wake came first and will not be repeated, so false lets the coroutine go straight
        // on.
        if (_bWoken) return false;
        _coroutine = coroutine;
        // A `QObject` belongs to the thread that creates it, which is how the queued call finds
        // its way back to the waiting thread.
        _context = new QObject;
        return true;
    }
    void await_resume() const noexcept {}

private:
    void Resume() {
        std::unique_lock lock(_mutex);  // `Wake` must be done with this object, which the coroutine will destroy
        _context->deleteLater();        // not at once: Qt is still delivering an event to it
        // Copied to a local, and the mutex unlocked, before resuming, because the coroutine may
        // then destroy this object.
        const auto coroutine = _coroutine;
        lock.unlock();
        coroutine.resume();
    }

    std::mutex _mutex;
    bool _bWoken = false;
    std::coroutine_handle<> _coroutine;
    QObject* _context = nullptr;
};

double TimeScaleFromEnvironment() {
    // Text that is missing or no number gives 0 here, and so a factor of 1.
    const double dFactor = qEnvironmentVariable("KESTROVE_TIME_SCALE").toDouble();
    return dFactor > 0 ? dFactor : 1;
}

QThreadPool& Workers() {
    static auto* const pool = [] {
        auto* created = new QThreadPool;
        // Most of the work waits for a disk, and a long rebuild must not hold up a small save.
        created->setMaxThreadCount(std::max(32, QThread::idealThreadCount()));
        return created;
    }();
    return *pool;
}

std::atomic<double> g_dTimeScale = TimeScaleFromEnvironment();

struct {
    std::mutex mutex;
    FailureHandler handler;
} g_failures;

struct PendingCount {
    int iCount = 0;
    AsyncEvent done;
};
struct {
    std::mutex mutex;
    PendingCount all;
    PendingCount recordings;
} g_pending;

// `Other` has no count of its own and maps to the total. Code that changes the counts must test
// for it first, or the same work would be counted twice.
PendingCount& PendingOf(PendingWork::Kind kind) {
    return kind == PendingWork::Kind::Recording ? g_pending.recordings : g_pending.all;
}

void Add(PendingCount& pending) {
    // The caller holds `g_pending.mutex`. An event cannot be unset, so the step from 0 to 1 needs
    // a new one.
    if (pending.iCount++ == 0) pending.done = {};
}

void Remove(PendingCount& pending) {
    if (--pending.iCount == 0) pending.done.Set();
}

/// Looks again after each wait, since one piece of work may start the next just as it ends.
Task<bool> PendingDoneAsync(PendingCount& pending, std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        AsyncEvent done;
        {
            const std::lock_guard lock(g_pending.mutex);
            if (pending.iCount == 0) co_return true;
            // Copied under the lock, because `Add` may replace the event as soon as the lock is
            // released.
            done = pending.done;
        }
        if (!deadline) {
            co_await done.WaitAsync();
        } else {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || !co_await done.WaitAsync(left)) co_return false;
        }
    }
}

}  // namespace

void CancelToken::ThrowIfCancelled(std::source_location where) const {
    if (IsCancelled()) throw Error(ErrorKind::Cancelled, "The operation was cancelled.", nullptr, where);
}

struct AsyncEvent::State {
    CancelToken happened;
};

AsyncEvent::AsyncEvent() : _state(std::make_shared<State>()) {}

void AsyncEvent::Set() const {
    const auto state = _state;  // a waiter on another thread may destroy this event as soon as it is woken
    state->happened.Cancel();
}

bool AsyncEvent::IsSet() const {
    return _state->happened.IsCancelled();
}

Task<> AsyncEvent::WaitAsync() const {
    Waker waker;
    // Declared after `waker` and so destroyed before it. Its destructor waits for a callback still
    // running on another thread, so none can reach a `waker` that is gone.
    const auto onSet = _state->happened.OnCancel([&] { waker.Wake(); });
    co_await waker;
}

Task<bool> AsyncEvent::WaitAsync(std::chrono::milliseconds timeout, CancelToken cancel) const {
    const auto state = _state;
    Waker waker;
    const auto onSet = state->happened.OnCancel([&] { waker.Wake(); });
    const auto onCancel = cancel.OnCancel([&] { waker.Wake(); });
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.callOnTimeout([&] { waker.Wake(); });
    // `QTimer` counts in `int`, so `milliseconds::max()` is cut to 2147483647 ms, nearly 25 days,
    // and a negative time becomes 0.
    timer.start(std::clamp(timeout, 0ms, std::chrono::milliseconds(std::numeric_limits<int>::max())));
    co_await waker;
    // Asks the event and not what woke the coroutine: an event set by now counts, even if the
    // timer fired first.
    co_return state->happened.IsCancelled();
}

Task<bool> Delay(std::chrono::milliseconds duration, CancelToken cancel) {
    // Nobody can set this event, so only the time or the cancellation ends the wait.
    const AsyncEvent never;
    co_await never.WaitAsync(duration, cancel);
    co_return !cancel.IsCancelled();
}

std::chrono::milliseconds Scaled(std::chrono::milliseconds interval) {
    // Rounds up so that a small factor does not turn a wait into none: 1000 ms at 0.0001 gives 1
    // ms.
    return std::chrono::ceil<std::chrono::milliseconds>(interval * g_dTimeScale.load());
}

void SetTimeScale(double dFactor) {
    g_dTimeScale = dFactor;
}

struct AsyncLock::State {
    std::mutex mutex;
    std::deque<AsyncEvent> turns;  // the holder's, then those of the waiters
};

AsyncLock::AsyncLock() : _state(std::make_shared<State>()) {}

Task<AsyncLock::Guard> AsyncLock::LockAsync() {
    const auto state = _state;
    const AsyncEvent turn;
    {
        const std::lock_guard lock(state->mutex);
        // With A holding the lock and B and C waiting, the queue is A, B, C. A's release removes A
        // and sets B's event, so a newcomer cannot slip in between.
        state->turns.push_back(turn);
        if (state->turns.size() == 1) turn.Set();
    }
    co_await turn.WaitAsync();
    // The pointer must not be null, or the guard would not run its deleter. The deleter frees
    // nothing; it passes the turn on, and its own copy keeps the state alive without the
    // `AsyncLock`.
    co_return Guard(state.get(), Release{state});
}

void AsyncLock::Release::operator()(State*) const {
    const std::lock_guard lock(state->mutex);
    state->turns.pop_front();
    if (!state->turns.empty()) state->turns.front().Set();
}

Task<> detail::RunOnWorker(std::function<void()> work) {
    Waker waker;
    std::exception_ptr failure;
    // Capturing locals by reference works because the coroutine stays parked until `Wake`, the
    // last thing the worker does with them.
    Workers().start([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        waker.Wake();
    });
    co_await waker;
    if (failure) std::rethrow_exception(failure);
}

void SetFailureHandler(FailureHandler handler) {
    const std::lock_guard lock(g_failures.mutex);
    g_failures.handler = std::move(handler);
}

void detail::OnFailure(std::exception_ptr failure, std::source_location where) noexcept {
    std::unique_lock lock(g_failures.mutex);
    // Copied so that the handler runs without the lock and may itself replace the handler.
    const auto handler = g_failures.handler;
    lock.unlock();

    try {
        // The outer block also catches what the handler throws, since an exception leaving this
        // `noexcept` function would end the program.
        try {
            std::rethrow_exception(std::move(failure));
        } catch (const std::exception& ex) {
            if (KindOf(ex) == ErrorKind::Cancelled) return;
            if (!handler) throw;
            handler(ex, where);
        }
    } catch (const std::exception& ex) {
        qCritical("Unhandled failure in %s: %s", where.function_name(), ex.what());
    } catch (...) {
        qCritical("Unhandled failure in %s", where.function_name());
    }
}

PendingWork::PendingWork(Kind kind) : _kind(kind) {
    const std::lock_guard lock(g_pending.mutex);
    Add(g_pending.all);
    // A recording counts twice, in the total and on its own, so either can be waited for.
    if (kind != Kind::Other) Add(PendingOf(kind));
}

// Both objects are already in the total, so only the count of the kind moves: assigning a
// recording to other work adds one to the recordings.
PendingWork& PendingWork::operator=(const PendingWork& other) {
    if (other._kind == _kind) return *this;
    const std::lock_guard lock(g_pending.mutex);
    if (other._kind != Kind::Other) Add(PendingOf(other._kind));
    if (_kind != Kind::Other) Remove(PendingOf(_kind));
    _kind = other._kind;
    return *this;
}

PendingWork::~PendingWork() {
    const std::lock_guard lock(g_pending.mutex);
    if (_kind != Kind::Other) Remove(PendingOf(_kind));
    Remove(g_pending.all);
}

CancelToken& PendingWork::Quitting() {
    // Never destroyed: threads that end after the static objects, and the log-ins that they end, still ask it.
    static auto& quitting = *new CancelToken;
    return quitting;
}

Task<> PendingWork::AllDoneAsync() {
    co_await PendingDoneAsync(g_pending.all, std::nullopt);
}

Task<> PendingWork::AllDoneAsync(Kind kind) {
    co_await PendingDoneAsync(PendingOf(kind), std::nullopt);
}

Task<bool> PendingWork::AllDoneAsync(std::chrono::milliseconds timeout) {
    // The deadline is fixed once here, so repeated waits share one `timeout`.
    return PendingDoneAsync(g_pending.all, std::chrono::steady_clock::now() + timeout);
}
