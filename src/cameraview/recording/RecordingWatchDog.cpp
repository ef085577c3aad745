/*
 * Watches over one file while it is recorded, in a loop that ends with a verdict on why: a stop, a
 * disposed view or a limit. Each tick shows the elapsed time and feeds it to two Periodic objects,
 * which thin out the storage and limit checks. A storage check leaves its warning in
 * _sLowFreeSpace, which later ticks add to the status.
 */
#include "cameraview/recording/RecordingWatchDog.h"

#include "cameraview/recording/RecordingStorage.h"
#include "controls/Commands.h"
#include "core/Settings.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"

namespace {

constexpr auto kTick = 600ms;
constexpr auto kStorageCheckInterval = 30s;
constexpr auto kLimitCheckInterval = 10s;
constexpr auto kLeastLengthForMemoryCheck = 5min;
constexpr std::uint64_t kMemoryMargin = 100 << 20;

/// Due at the first tick of each period, however late that tick comes.
class Periodic {
public:
    explicit Periodic(std::chrono::milliseconds interval) : _interval(Scaled(interval)) {}

    // Compares whole periods, and starts from -1 so that the first tick is due. With 30 s, a tick
    // at 29.9 s is still in period 0 and one at 30.1 s is due; after a stall, a tick at 95 s is
    // due once, and the missed periods are not made up.
    bool IsDue(std::chrono::milliseconds tsElapse) {
        const std::int64_t iPeriod = tsElapse / _interval;
        return std::exchange(_iLastPeriod, iPeriod) != iPeriod;
    }

private:
    const std::chrono::milliseconds _interval;
    std::int64_t _iLastPeriod = -1;
};

bool HasReachedLimit(std::chrono::milliseconds tsElapse) {
    // A setting of zero or less counts as one minute; otherwise the first check would already end
    // the file.
    const std::chrono::minutes maxLength(
        std::max(1, Utility::GetOrSetDefaultSettingValue(Settings::sRecordingMaxLengthMinKey)));
    // G.711 sound is held in memory until its file ends.
    return tsElapse > Scaled(maxLength) ||
           (tsElapse > Scaled(kLeastLengthForMemoryCheck) && MemoryStatus::Current().Available() < kMemoryMargin);
}

}  // namespace

RecordingWatchDog::RecordingWatchDog(std::shared_ptr<ViewState> state, StorageFolder folder,
                                     std::function<void(const QString&)> showStatus)
    : _state(std::move(state)), _folder(std::move(folder)), _showStatus(std::move(showStatus)) {}

QString RecordingWatchDog::ElapsedText(std::chrono::milliseconds tsElapse) {
    // Minutes do not turn into hours: 125 s gives "2:05" and 3,725 s gives "62:05".
    return QString("%1:%2").arg(tsElapse / 1min).arg(tsElapse % 1min / 1s, 2, 10, QChar('0'));
}

Task<RecordingWatchDog::Verdict> RecordingWatchDog::RecordingWatchDogAsync(CancelToken stopped) {
    // A steady clock, so that setting the system time neither ends a file nor prolongs it.
    const auto dtStart = std::chrono::steady_clock::now();
    Periodic storageCheck(kStorageCheckInterval);
    Periodic limitCheck(kLimitCheckInterval);

    while (co_await Delay(Scaled(kTick), stopped) && !stopped.IsCancelled()) {
        if (_state->bDisposed.IsCancelled()) co_return Verdict::Disposed;
        const auto tsElapse = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dtStart);
        _showStatus(ElapsedText(tsElapse) + _sLowFreeSpace);
        try {
            // IsDue moves on before the check runs, so a check that throws is not repeated until
            // the next period.
            if (storageCheck.IsDue(tsElapse)) co_await CheckStorageAsync();
        } catch (const std::exception& ex) {
            ShowCommandFailure("Exception from RecordingWatchDogAsync(). ", ex);
        }
        // A stop may have come while the storage check was awaited; it must not be answered with
        // NextFile.
        if (!stopped.IsCancelled() && limitCheck.IsDue(tsElapse) && HasReachedLimit(tsElapse))
            co_return Verdict::NextFile;
    }
    co_return Verdict::Stopped;
}

Task<> RecordingWatchDog::CheckStorageAsync() {
    const auto freeBytes = co_await RunOnWorker([this] { return FileSystem::FreeSpace(_folder.sPath); });
    // With the free space unknown, expired files are not looked for either until the next check.
    if (!freeBytes) co_return;

    // Shifting to MiB first keeps the fraction: 1,610,612,736 bytes are 1,536 MiB and give 1.5.
    const float fFreeGB = static_cast<float>(*freeBytes >> 20) / 1024;
    if (fFreeGB < FREE_SPACE_WARNING_THRESHOLD_GB)
        _sLowFreeSpace = " Free space (GB): " + QString::number(static_cast<double>(fFreeGB), 'f', 3);

    if (fFreeGB < FREE_SPACE_THRESHOLD_FOR_DELETION_GB) {
        try {
            co_await RunOnWorker([this] { RecordingStorage::DeleteOldest(_folder); });
        } catch (const std::exception& ex) {
            _state->ucMediaFileToastNotification->Show(
                "Low free storage space",
                "Unable to delete old recording files automatically due to error: " + MessageOf(ex));
        }
    }

    const int iFileRetentionTimeDay = Utility::GetOrSetDefaultSettingValue(Settings::sVideoFileRetentionTimeKey);
    try {
        co_await RunOnWorker([&] { RecordingStorage::DeleteExpired(_folder, iFileRetentionTimeDay); });
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
        PCLUtility::AddLog("Exception for folder: " + _folder.sPath);
    }
}
