#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include <QStringList>

#include "platform/Async.h"

/// Shows a failure in a page's media-file toast.
using FailureToast =
    std::function<void(const QString& sTitle, const QString& sText, std::chrono::milliseconds duration)>;

/// How often a statement is tried, and how its last failure is recorded. Every failure is retried, whatever its kind.
struct RetryOptions {
    /// Starts every log text and report.
    QString sStatementName;
    /// A last failure whose message holds one of these texts is only logged. Prefer kinds.
    QStringList asIgnoredExceptions;
    /// A last failure of one of these kinds is only logged; any other is reported.
    std::vector<ErrorKind> atExcludedExceptions;
    FailureToast ucMediaFileToastNotification;
    int iTrialCountMax = 3;
    int iIntervalMS = 10;
    QString sCaller;
};

namespace detail {

template <typename T>
struct Awaited : std::type_identity<T> {};
template <typename T>
struct Awaited<Task<T>> : std::type_identity<T> {};

template <typename T>
concept Nullable = std::is_class_v<T> && requires(T value) {
    static_cast<bool>(value);
    *value;
};

/// The value of a function or of its task. One that cannot be "none" by itself is made optional.
template <typename Function, typename T = typename Awaited<std::invoke_result_t<Function&>>::type>
using RetryResult = std::conditional_t<Nullable<T>, T, std::optional<T>>;

}  // namespace detail

/// Retries for operations that fail now and then. No failure reaches the caller, who sees it in the result.
///
///     const std::optional<QString> sFile = co_await Utility::RepeatTryAsync(
///         [=] { return OpenAsync(sName); }, {.sStatementName = "OpenAsync()", .sCaller = "Save"});
namespace Utility {

/// Records the failure of try `i`, counted from 0, if that was the last.
void HandleRepeatTryException(const RetryOptions& options, int i, const std::exception& ex) noexcept;

/// Reports a success that took more than one try and gave a value.
void HandelRepeatTrySuccess(const QString& sStatementName, bool bHasValue, int i);

/// The first value of `fuction`, or of the task that it returns; none when every try failed. A pause follows each
/// failure. The first try is made before this returns.
template <typename Function>
Task<detail::RetryResult<Function>> RepeatTryAsync(Function fuction, RetryOptions options) {
    using Returned = std::invoke_result_t<Function&>;
    detail::RetryResult<Function> result{};
    for (int i = 0; i < options.iTrialCountMax; ++i) {
        try {
            if constexpr (std::is_same_v<Returned, typename detail::Awaited<Returned>::type>) {
                result = fuction();
            } else {
                result = co_await fuction();
            }
            HandelRepeatTrySuccess(options.sStatementName, static_cast<bool>(result), i);
            break;
        } catch (const std::exception& ex) {
            HandleRepeatTryException(options, i, ex);
        }
        co_await Delay(std::chrono::milliseconds(options.iIntervalMS));
    }
    co_return std::move(result);
}

/// Whether a try succeeded. The pauses grow from none to six intervals.
Task<bool> RepeatTryActionAsync(std::function<Task<>()> function, RetryOptions options);

/// Whether a try succeeded. Blocks during the pauses, so it also serves threads without an event loop.
bool RepeatTry(const std::function<void()>& function, const RetryOptions& options);

}  // namespace Utility
