#pragma once

#include <chrono>

#include <QStringList>

#include "platform/Task.h"

/// Has this program run at an interval while the user is logged in, through a timer of the systemd user manager.
/// Failures are thrown.
class BackgroundTimer {
public:
    explicit BackgroundTimer(const QString& sName);

    /// Whether a user manager runs and reads its units from this process's configuration folder. So a profile in
    /// other folders, as that of a test or a demonstration, never touches the user's real timer.
    static Task<bool> RequestAccessAsync();

    bool IsRegistered() const;
    /// Also ends a run in progress.
    Task<> UnregisterAsync() const;
    Task<> RegisterAsync(std::chrono::minutes interval, QStringList arguments) const;

private:
    QString _sUnit;
};
