#pragma once

#include <QString>

enum class StartupTaskState {
    Disabled = 0,
    DisabledByUser = 1,  ///< Switched off in the desktop's own list of start-up programs.
    Enabled = 2,
    EnabledByPolicy = 4,  ///< An administrator has the app started for every user.
};

/// Starting this program at log-in, through an XDG autostart entry. Failures are thrown.
class StartupTask {
public:
    /// `sID` names the entry's file, and `sName` is what the desktop's list shows.
    StartupTask(const QString& sID, QString sName);

    StartupTaskState State() const;
    void Enable() const;
    void Disable() const;

private:
    QString Path() const;

    QString _sRelativePath;
    QString _sName;
};
