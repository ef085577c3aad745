#pragma once

#include <vector>

#include <QElapsedTimer>

#include "platform/Async.h"
#include "platform/Memory.h"

class WallCell;

/// Shows the app's memory use in the wall's cells, and restarts their streams when it looks like a leak.
class MemoryMonitor {
public:
    using Cells = std::vector<std::shared_ptr<WallCell>>;

    /// Only a test gives another source of figures.
    explicit MemoryMonitor(std::function<MemoryStatus()> read = [] { return MemoryStatus::Current(); });

    /// Runs until `left` is cancelled. The caller keeps the monitor alive.
    Task<> RunAsync(Cells cells, CancelToken left);
    /// Takes the present use as normal, as it is after a stream has been added.
    void RaiseBaseline();

private:
    bool LooksLikeLeak(const MemoryStatus& status) const;
    Task<> RestartStreamsAsync(Cells cells, MemoryStatus status, qint64 iMinutes, CancelToken left);

    const std::function<MemoryStatus()> _read;
    std::uint64_t _ulMemoryInit = 100 << 20;
    QElapsedTimer _sinceRestart;
    bool _bHasShownMemLeakNotification = false;
};
