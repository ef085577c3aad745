/*
 * Ties a stored on/off choice to the desktop's start-up task. SetOn stores a changed value and
 * runs the handler for the new position; that handler looks at the task's state, changes it where
 * the state allows, and looks again to learn the outcome. If the change did not take, the handler
 * calls SetOn with the opposite value, which puts the switch and the setting back and runs the
 * other handler in turn. OnArrival enters the same enabling handler without any change of the
 * switch.
 */
#include "pages/settings/options/AutoStart.h"

#include <QCoreApplication>

#include "controls/Commands.h"
#include "core/AppInfo.h"
#include "core/Dialogs.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/Text.h"
#include "core/TileUpdateLog.h"
#include "platform/session/StartupTask.h"

using Utility::ShowMessageAsync;
using XRUtils::GetString;

namespace {

StartupTask GetStartupTask() {
    return {"KestroveStartupTask", PCLUtility::sAppName};
}

void LogPolicyState() {
    Utility::AddTileUpdateLog("Strange! Unknown StartupTaskState: EnabledByPolicy");
}

}  // namespace

// Reads the stored choice straight into the field, so building the object neither touches the task
// nor shows a message; that waits for OnArrival.
AutoStart::AutoStart() : _bAutoStart(Utility::GetOrSetDefaultSettingValue(Settings::AUTO_START_KEY)) {}

void AutoStart::OnArrival() {
    if (_bAutoStart) AutoStartCheckBox_Checked();
}

void AutoStart::ShowAlternativeWay() const {
    ShowMessageAsync(GetString("add_this_command_to_the_startup_applications_") + NL +
                     QCoreApplication::applicationFilePath());
}

void AutoStart::SetOn(bool bOn) {
    // Stops when the value is already the current one, so the handlers can call back into SetOn
    // without running the same position twice in a row.
    if (!Set(_bAutoStart, bOn)) return;
    // Stored before the handler runs, so the choice survives an exception there: the handlers
    // catch it and report it, but do not undo the setting.
    Utility::SetSettingValue(Settings::AUTO_START_KEY, bOn);
    bOn ? AutoStartCheckBox_Checked() : AutoStartCheckBox_Unchecked();
}

void AutoStart::AutoStartCheckBox_Checked() try {
    const StartupTask task = GetStartupTask();
    switch (task.State()) {
        case StartupTaskState::Disabled:
            task.Enable();  // a failure leaves the switch on, as the user set it
            if (task.State() == StartupTaskState::Enabled) {
                return ShowMessageAsync(
                    GetString("the_app_will_start_automatically_after_user_log_in_at_system_startup_") +
                    GetString("please_note_that_the_app_will_be_minimized_by_windows_when_it_is_started_from_the_"
                              "background_you_will_need_to_click_its_icon_on_the_task_bar_to_bring_it_to_the_front_"));
            }
            ShowMessageAsync("Failed to enable auto-start. Please check in Task Manager > Startup tab.");
            return SetOn(false);
        // No attempt is made to enable the task here and the switch stays on, so this message
        // comes back on each arrival until the state or the switch changes.
        case StartupTaskState::DisabledByUser:
            return ShowMessageAsync(
                "Auto-start has been disabled by the user. Please check Task Manager > Startup tab.");
        case StartupTaskState::Enabled: return;
        case StartupTaskState::EnabledByPolicy: return LogPolicyState();
    }
} catch (const std::exception& ex) {
    ShowUnexpectedFailure("Exception from AutoStartCheckBox_Checked():", ex);
}

void AutoStart::AutoStartCheckBox_Unchecked() try {
    const StartupTask task = GetStartupTask();
    switch (task.State()) {
        case StartupTaskState::Disabled: return ShowMessageAsync("Auto-start has already been disabled.");
        case StartupTaskState::DisabledByUser:
            return ShowMessageAsync(
                "Auto-start has already been disabled by the user. Please check Task Manager > Startup tab.");
        case StartupTaskState::Enabled:
            task.Disable();
            if (task.State() != StartupTaskState::Enabled) {
                return ShowMessageAsync(GetString("auto_start_has_been_disabled_"));
            }
            // Turning the switch back on runs the other handler, which finds the task still
            // Enabled and returns silently, so the user sees just the message below.
            SetOn(true);
            return ShowMessageAsync(
                "The app failed to disable the auto-start. Please disable it in Task Manager > Startup tab");
        case StartupTaskState::EnabledByPolicy: return LogPolicyState();
    }
} catch (const std::exception& ex) {
    ShowUnexpectedFailure("Exception from AutoStartCheckBox_Unchecked():", ex);
}
