#pragma once

// How a command of the user fails: with "An error occurred. Please report this. Error: " and the reason on screen,
// and with `sFailureText` in the log or a report. Work in the background uses `Detach` and shows nothing.

#include "core/Reports.h"

/// Shows and records a failure in that way. A cancellation leaves no trace.
void ShowCommandFailure(const QString& sFailureText, const std::exception& ex,
                        std::source_location where = std::source_location::current());

/// The same with the sentence that asks for a report only "if this keeps happening".
void ShowUnexpectedFailure(const QString& sFailureText, const std::exception& ex,
                           std::source_location where = std::source_location::current());

/// Lets a command run that nobody awaits: `RunCommand(SaveAsync(), "Exception from btSave_Click():")`.
void RunCommand(Task<> command, const QString& sFailureText,
                std::source_location where = std::source_location::current());

/// The same for a command that does not wait for anything.
void RunCommand(const std::function<void()>& command, const QString& sFailureText,
                std::source_location where = std::source_location::current());
