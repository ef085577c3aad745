/*
 * Runs the user's commands and turns an exception into a message and a log entry or report. Both
 * `RunCommand` overloads end in `ShowCommandFailure`, the asynchronous one by way of `WatchAsync`.
 */
#include "controls/Commands.h"

#include "core/Dialogs.h"
#include "core/Strings.h"
#include "core/Text.h"

namespace {

// The parameters are taken by value because the coroutine may outlive the call to `RunCommand`; a
// reference to the caller's text could dangle after the first suspension.
Task<> WatchAsync(Task<> command, QString sFailureText, std::source_location where) {
    try {
        co_await command;
    } catch (const std::exception& ex) {
        ShowCommandFailure(sFailureText, ex, where);
    }
}

}  // namespace

void ShowCommandFailure(const QString& sFailureText, const std::exception& ex, std::source_location where) {
    if (KindOf(ex) == ErrorKind::Cancelled) return;
    Utility::ShowMessageAsync("An error occurred. Please report this. Error: " + MessageOf(ex));
    Utility::LogOrReport(sFailureText, ex, where);
}

void ShowUnexpectedFailure(const QString& sFailureText, const std::exception& ex, std::source_location where) {
    if (KindOf(ex) == ErrorKind::Cancelled) return;
    Utility::ShowMessageAsync(XRUtils::GetString("an_error_occurred_please_report_it_to_us_if_this_keeps_happening_") +
                              NL + MessageOf(ex));
    Utility::LogOrReport(sFailureText, ex, where);
}

void RunCommand(Task<> command, const QString& sFailureText, std::source_location where) {
    // `where` is passed along so that a failure is recorded at the place that issued the command,
    // not here.
    Detach(WatchAsync(std::move(command), sFailureText, where), where);
}

void RunCommand(const std::function<void()>& command, const QString& sFailureText, std::source_location where) {
    try {
        command();
    } catch (const std::exception& ex) {
        ShowCommandFailure(sFailureText, ex, where);
    }
}
