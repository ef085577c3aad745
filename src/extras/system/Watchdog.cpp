/*
 * Runs the task in a detached coroutine that shares the pause flag and the stop token with its
 * Watchdog: the constructor starts it, and Destroy cancels the token that ends it.
 */
#include "extras/system/Watchdog.h"

#include "core/Log.h"

namespace {

void RunLogged(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
}

// Takes everything by value, so the loop owns what it uses and may outlive the Watchdog.
Task<> RunLoop(std::function<void()> task, std::chrono::milliseconds interval, std::chrono::milliseconds initialDelay,
               std::shared_ptr<std::atomic<bool>> bPaused, CancelToken stopped) {
    if (initialDelay > 0ms) co_await Delay(initialDelay, stopped);
    while (!stopped.IsCancelled()) {
        if (!*bPaused) RunLogged(task);
        // Checked after the run, so a negative interval still gives one run unless paused.
        if (interval < 0ms) {
            PCLUtility::AddLogEx(Error(ErrorKind::InvalidArgument, "The interval is negative."));
            break;
        }
        co_await Delay(interval, stopped);
    }
    PCLUtility::AddLog("Watchdog thread exiting.");
}

}  // namespace

Watchdog::Watchdog(std::function<void()> task, int intervalMS, int initialDelayMs) : _task(std::move(task)) {
    if (!_task) throw Error(ErrorKind::InvalidArgument, "task");
    Detach(RunLoop(_task, intervalMS * 1ms, initialDelayMs * 1ms, _bPaused, _bStopped));
    PCLUtility::AddLog("Watchdog initialized.");
}

void Watchdog::RunTask() const {
    Detach(RunOnWorker([task = _task] { RunLogged(task); }));
}

void Watchdog::Destroy() {
    if (_bStopped.IsCancelled()) return;
    _bStopped.Cancel();
    PCLUtility::AddLog("Watchdog stopped.");
}
