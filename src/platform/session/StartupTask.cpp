/*
 * Manages the autostart entry in the user's config folder, and works out the state from the files
 * at each call instead of remembering it.
 */
#include "platform/session/StartupTask.h"

#include <QStandardPaths>

#include "platform/FileSystem.h"
#include "platform/session/DesktopEntry.h"

StartupTask::StartupTask(const QString& sID, QString sName)
    : _sRelativePath("autostart/" + sID + ".desktop"), _sName(std::move(sName)) {}

QString StartupTask::Path() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + _sRelativePath;
}

StartupTaskState StartupTask::State() const {
    using enum StartupTaskState;
    const auto entry = DesktopEntry::Read(Path());
    if (!entry) {
        // `locate` also searches the system-wide config folders. The user's own file is missing at
        // this point, so a hit comes from one of those.
        return QStandardPaths::locate(QStandardPaths::GenericConfigLocation, _sRelativePath).isEmpty()
                   ? Disabled
                   : EnabledByPolicy;
    }
    const bool bSwitchedOff =
        entry->values["Hidden"] == "true" || entry->values["X-GNOME-Autostart-enabled"] == "false";
    return bSwitchedOff ? DisabledByUser : Enabled;
}

void StartupTask::Enable() const {
    DesktopEntry::ForThisProgram(_sName).Write(Path());
}

// Afterwards `State` gives Disabled, or EnabledByPolicy where a system-wide entry exists.
void StartupTask::Disable() const {
    FileSystem::RemoveFile(Path());
}
