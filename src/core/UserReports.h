#pragma once

#include <exception>

#include "core/Reports.h"

/// Failures that the user gets to see. Any thread may call; nothing here waits or throws.
namespace Utility {

/// Reports the error, then asks the user whether to send it to the support address too. `ex` may be null.
void ReportErrorAsync(const QString& sErrorMessage, const std::exception* ex, const QString& sCallerName,
                      const QString& sAppInfo = {});

/// Shows the text and reports it.
void ShowAndLogMessage(const QString& sMessage);

/// `ReportErrorAsync` with an apology and the failure's message.
void ShowAndLogException(const std::exception& ex, std::source_location caller = std::source_location::current());

/// Logs and reports a failure that nobody caught, and tells the user. The app goes on.
void ProcessUnhandledException(const std::exception& ex);

/// Takes over what `Detach` and `Guarded` catch: a failure of the environment is logged, and any other goes to
/// `ProcessUnhandledException`.
void InstallFailureHandler();

/// Prints a frame's back stack, given as its page types from the oldest on; null stands for no frame.
void DebugBackstack(const QStringList* backStack, const QString& sTitle);

}  // namespace Utility
