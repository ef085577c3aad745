#pragma once

#include <functional>
#include <initializer_list>
#include <source_location>

#include <QStringList>

#include "core/Log.h"
#include "platform/Async.h"

/// Error reports. A report goes to the debugging log and, where a server is set, once per distinct text to the maker.
/// Secrets are masked. Any thread may report; nothing here waits or throws.
namespace Utility {

void LogMessageJsonAsync(const QString& sMessage) noexcept;

/// Reports a failure with its type, its origin and the caller, and adds it to the log.
void LogMessageJsonExAsynch(const QString& sMessage, const std::exception& ex,
                            std::source_location caller = std::source_location::current()) noexcept;
/// Reports the text with the caller's lines only.
void LogMessageJsonExAsynch(const QString& sMessage, std::nullptr_t,
                            std::source_location caller = std::source_location::current()) noexcept;

/// Reports only the first message that this process gives under `sKey`.
void LogMessageOnceJsonAsync(const QString& sKey, const QString& sMessage) noexcept;

/// Only logs a failure of one of the excluded kinds; reports any other.
void LogExceptionExclusive(const std::exception& ex, const QString& sMessage,
                           std::initializer_list<ErrorKind> excludedKinds) noexcept;

/// Whether the failure lies with the network, a drive or the user's rights, and so tells the maker nothing.
bool IsEnvironmentFailure(const std::exception& ex);

/// Only logs a failure of the environment, and reports any other. A cancellation leaves no trace.
void LogOrReport(const QString& sMessage, const std::exception& ex,
                 std::source_location caller = std::source_location::current()) noexcept;

/// Tells the maker a camera's make and model. Only with the user's consent.
void ReportDeviceInfoAsync(const QString& sMake, const QString& sModel, const QString& sAppInfo);

/// Hears the masked text of every report, on the reporting thread, whether or not a server is set.
void SetReportObserver(std::function<void(const QString& sMessage)> observer);

}  // namespace Utility

/// `Detach` for an operation with a failure text of its own: what it throws goes to `Utility::LogOrReport`.
///
///     Detach(SaveAsync(), "Exception from SaveAsync():");
template <typename T>
void Detach(Task<T> task, const QString& sFailureText, std::source_location where = std::source_location::current()) {
    const auto watchAsync = [](Task<T> running, QString sText, std::source_location startedAt) -> Task<> {
        try {
            co_await running;
        } catch (const std::exception& ex) {
            Utility::LogOrReport(sText, ex, startedAt);
        }
    };
    Detach(watchAsync(std::move(task), sFailureText, where), where);
}

/// `Guarded` in the same way. False when `work` failed.
template <typename Work>
bool Guarded(const QString& sFailureText, Work&& work, std::source_location where = std::source_location::current()) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception& ex) {
        Utility::LogOrReport(sFailureText, ex, where);
        return false;
    }
}
