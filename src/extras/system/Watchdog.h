#pragma once

#include <atomic>

#include "platform/Async.h"

/// Runs an action again and again, on the thread that made it, with a pause between the runs. A failure of the action
/// is logged and the runs go on. Any thread may steer it.
class Watchdog {
public:
    /// Without a first delay, the first run happens here. Throws when there is no action.
    Watchdog(std::function<void()> task, int intervalMS, int initialDelayMs);
    ~Watchdog() { Destroy(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    /// Runs are skipped, but the rhythm is kept.
    void Pause() { *_bPaused = true; }
    void Resume() { *_bPaused = false; }
    /// One run on a worker, now, even when paused or stopped.
    void RunTask() const;
    /// Ends the loop for good.
    void Destroy();

private:
    const std::function<void()> _task;
    const std::shared_ptr<std::atomic<bool>> _bPaused = std::make_shared<std::atomic<bool>>();
    const CancelToken _bStopped;
};
