#pragma once

#include <chrono>
#include <functional>

#include "cameraview/ViewState.h"
#include "core/App.h"

/// Watches one file being recorded: keeps the status text, makes room on the drive, and tells when the file must end.
class RecordingWatchDog {
public:
    static constexpr float FREE_SPACE_WARNING_THRESHOLD_GB = 5;
    static constexpr float FREE_SPACE_THRESHOLD_FOR_DELETION_GB = 1;

    enum class Verdict {
        Stopped,   ///< The recording was stopped from elsewhere.
        NextFile,  ///< It has reached its maximum length, or memory is short.
        Disposed,  ///< The view is done with its camera.
    };

    /// `folder` is where the recording is written.
    RecordingWatchDog(std::shared_ptr<ViewState> state, StorageFolder folder,
                      std::function<void(const QString&)> showStatus);

    /// Ticks until there is a verdict. The caller keeps this object alive.
    Task<Verdict> RecordingWatchDogAsync(CancelToken stopped);

    /// Total minutes and seconds, such as "65:03".
    static QString ElapsedText(std::chrono::milliseconds tsElapse);

private:
    Task<> CheckStorageAsync();

    const std::shared_ptr<ViewState> _state;
    const StorageFolder _folder;
    const std::function<void(const QString&)> _showStatus;
    QString _sLowFreeSpace;
};
