/*
 * Samples the app's memory use in a loop, writes the figures into the cells' views, and
 * reinitializes the views when use is far above a baseline. The baseline is first taken after a
 * delay that grows with the number of cells, and it can be raised from outside while the loop
 * runs. One clock, started in the constructor and restarted with the streams, keeps restarts
 * apart. The cancel token ends the waits and so the loop.
 */
#include "pages/multiview/MemoryMonitor.h"

#include "core/Reports.h"
#include "core/Shell.h"
#include "pages/multiview/WallCell.h"

namespace {

constexpr int kPassesPerLogLine = 500;
constexpr int kQuietMinutes = 15;

QString Megabytes(std::uint64_t bytes) {
    return QString::number(bytes >> 20);
}

}  // namespace

MemoryMonitor::MemoryMonitor(std::function<MemoryStatus()> read) : _read(std::move(read)) {
    _sinceRestart.start();
}

void MemoryMonitor::RaiseBaseline() {
    // The baseline can rise but not fall, so a low reading does not make later normal use look
    // like a leak.
    _ulMemoryInit = std::max(_ulMemoryInit, _read().AppMemoryUsage);
}

// Over the limit is enough by itself. At the high level, use must also exceed three times the
// baseline: with 300 MB as normal, 901 MB counts and 900 MB does not.
bool MemoryMonitor::LooksLikeLeak(const MemoryStatus& status) const {
    return status.Level() == AppMemoryUsageLevel::OverLimit ||
           (status.Level() == AppMemoryUsageLevel::High && status.AppMemoryUsage > 3 * _ulMemoryInit);
}

Task<> MemoryMonitor::RunAsync(Cells cells, CancelToken left) {
    PCLUtility::AddLog("Memory Limit (MB): " + Megabytes(_read().AppMemoryUsageLimit));
    // The baseline is what the wall needs once all its streams run.
    if (!co_await Delay(Scaled(2000ms + 500ms * std::ssize(cells)), left)) co_return;
    PCLUtility::AddLog("Initial memory usage (MB): " + Megabytes(_read().AppMemoryUsage));
    RaiseBaseline();

    for (qint64 iCount = 1; co_await Delay(Scaled(3000ms), left); ++iCount) {
        const MemoryStatus status = _read();
        // At 3 seconds a pass this is about every 25 minutes. Such a pass just logs; the check and
        // the display wait for the next one.
        if (iCount % kPassesPerLogLine == 0) {
            PCLUtility::AddLog("Used memory (MB): " + Megabytes(status.AppMemoryUsage));
            continue;
        }
        // Whole minutes, rounded down: after 15 minutes and 59 seconds this is 15, which is not
        // yet past the quiet time. The lower bound of 1 avoids a division by zero.
        const qint64 iMinutes = _sinceRestart.elapsed() / std::max<qint64>(1, Scaled(1min).count());
        if (LooksLikeLeak(status) && iMinutes > kQuietMinutes) {
            co_await RestartStreamsAsync(cells, status, iMinutes, left);
        }
        const QString sMemoryStatus = "Memory usage (MB): " + Megabytes(status.AppMemoryUsage) + NL +
                                      "Memory usage level: " + ToString(status.Level());
        for (const auto& cell : cells) cell->View()->SetMemoryStatus(sMemoryStatus);
    }
}

Task<> MemoryMonitor::RestartStreamsAsync(Cells cells, MemoryStatus status, qint64 iMinutes, CancelToken left) {
    if (!std::exchange(_bHasShownMemLeakNotification, true)) {
        Utility::ShowToast("Memory Leak",
                           "There seems to be memory leak for multi-view of Kestrove on your computer.  Please feel "
                           "free to contact us to investigate this.  We are aware of memory leak under certain rare "
                           "circumstances.");
    }
    Utility::LogMessageJsonAsync("Memory leak. Current memory usage (MB): " + Megabytes(status.AppMemoryUsage) + NL +
                                 "AppMemoryUsageLevel: " + ToString(status.Level()) + NL +
                                 "Lapse from initialization(min): " + QString::number(iMinutes));
    // Restarted before the streams are, so the quiet time also covers the time they take to come
    // back.
    _sinceRestart.restart();
    for (const auto& cell : cells) {
        if (left.IsCancelled()) co_return;
        const auto keptAlive = cell->View()->shared_from_this();  // the user may give the cell another camera
        co_await cell->View()->InitializeFinalAsync();
    }
    if (!co_await Delay(Scaled(6000ms), left)) co_return;
    Utility::LogMessageJsonAsync("Memory usage after MPE reinitialization (MB): " + Megabytes(_read().AppMemoryUsage));
}
