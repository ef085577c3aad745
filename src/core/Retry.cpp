/*
 * Runs an action until it succeeds or iTrialCountMax tries have failed, either as a coroutine or
 * blocking the calling thread. Both loops pass each failure to HandleRepeatTryException, which
 * stays silent until the last try, and a success to HandelRepeatTrySuccess. With a limit of 0 the
 * action never runs and the result is false.
 */
#include "core/Retry.h"

#include <thread>

#include "core/AppInfo.h"
#include "core/Reports.h"

namespace {

bool IsKnownFailure(const RetryOptions& options, const std::exception& ex) {
    return std::ranges::count(options.atExcludedExceptions, KindOf(ex)) > 0 ||
           std::ranges::any_of(options.asIgnoredExceptions,
                               [&](const QString& sText) { return MessageOf(ex).contains(sText); });
}

}  // namespace

void Utility::HandleRepeatTryException(const RetryOptions& options, int i, const std::exception& ex) noexcept {
    // Tries count from 0: with a limit of 3, failures 0 and 1 leave no trace and only 2 is
    // handled.
    if (i != options.iTrialCountMax - 1) return;
    try {
        if (IsKnownFailure(options, ex)) {
            PCLUtility::AddLog("Logging an exception for " + options.sStatementName + " caller: " + options.sCaller);
            PCLUtility::AddLogEx(ex);
        } else {
            LogMessageJsonExAsynch(options.sStatementName + " Exception." + NL + "Caller: " + options.sCaller, ex);
        }
        // Shown for known failures as well as reported ones; without a callback nothing is shown.
        if (options.ucMediaFileToastNotification) {
            options.ucMediaFileToastNotification(PCLUtility::sAppName,
                                                 "Error: " + MessageOf(ex) + NL + options.sStatementName, 4000ms);
        }
    } catch (const std::exception& inner) {
        LogMessageJsonExAsynch("Exception from RepeatTryAsync():", inner);
    }
}

void Utility::HandelRepeatTrySuccess(const QString& sStatementName, bool bHasValue, int i) {
    // A success at the first try is not worth a report; one at i = 2 reads "try #3".
    if (i > 0 && bHasValue) LogMessageJsonAsync(sStatementName + " succeeded after try #" + QString::number(i + 1));
}

Task<bool> Utility::RepeatTryActionAsync(std::function<Task<>()> function, RetryOptions options) {
    for (int i = 0; i < options.iTrialCountMax; ++i) {
        try {
            co_await function();
            HandelRepeatTrySuccess(options.sStatementName, true, i);
            co_return true;
        } catch (const std::exception& ex) {
            HandleRepeatTryException(options, i, ex);
        }
        // Stands after the handler because co_await is not allowed inside a catch block. The wait
        // grows with i: at 500 ms it is 0, 500, 1000 and so on, up to 3000 from the seventh
        // failure.
        co_await Delay(std::chrono::milliseconds(options.iIntervalMS) * std::min(i, 6));
    }
    co_return false;
}

bool Utility::RepeatTry(const std::function<void()>& function, const RetryOptions& options) {
    for (int i = 0; i < options.iTrialCountMax; ++i) {
        try {
            function();
            HandelRepeatTrySuccess(options.sStatementName, true, i);
            return true;
        } catch (const std::exception& ex) {
            HandleRepeatTryException(options, i, ex);
        }
        // A fixed interval, unlike the coroutine's, and it blocks the thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(options.iIntervalMS));
    }
    return false;
}
