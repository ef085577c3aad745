#pragma once

#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Strings.h"

/// Asks the user to report the failure if it keeps happening, and logs or reports it under `sFailureText`.
inline void ShowViewFailure(const QString& sFailureText, const std::exception& ex,
                            std::source_location where = std::source_location::current()) {
    Utility::ShowMessageAsync(XRUtils::GetString("an_error_occurred_please_report_it_to_us_if_this_keeps_happening_") +
                              NL + MessageOf(ex));
    Utility::LogOrReport(sFailureText, ex, where);
}
