/*
 * Turns messages and exceptions into reports. The reporting functions end in LogMessageJsonAsync,
 * which masks the text, logs it, hands it to the observer and, where a server is set, posts it to
 * the main thread for the sender. The functions that take an exception choose by its ErrorKind
 * between the log alone and a full report. One shared state holds the observer, the keys already
 * used and the sender.
 */
#include "core/Reports.h"

#include <QSet>

#include "core/ReportSender.h"
#include "core/Settings.h"
#include "platform/Diagnostics.h"
#include "platform/MainThread.h"

namespace {

// The mutex guards the observer and the keys.
struct ReportState {
    std::mutex mutex;
    std::function<void(const QString&)> observer;
    QSet<QString> concurrentBagLogOnceKeys;
    ReportSender sender;  // used on the main thread only
};

ReportState& Shared() {
    // Never destroyed: other threads may still report while the process exits.
    static auto& state = *new ReportState;
    return state;
}

QString CallerLines(const std::source_location& caller) {
    return "Caller: " + Diagnostics::FunctionName(caller) + NL + "Caller Line:" + QString::number(caller.line()) + NL +
           "Caller File:" + caller.file_name();
}

}  // namespace

void Utility::LogMessageJsonAsync(const QString& sMessage) noexcept {
    try {
        // Masked before anything else, so the log, the observer and the server get the same text,
        // and messages that differ only in a masked secret count as one for the sender.
        const QString sMasked = PCLUtility::MaskSecrets(sMessage);
        PCLUtility::AddLog(sMasked);

        std::unique_lock lock(Shared().mutex);
        // Copied and then called without the lock, because an observer that reports or replaces
        // itself would otherwise block on the mutex for ever. A replaced observer may therefore
        // still get a call that was under way.
        const auto observer = Shared().observer;
        lock.unlock();
        if (observer) observer(sMasked);

        // This thread may have no event loop, or end before the server answers.
        if (!GetServerURL().isEmpty()) PostToMainThread([sMasked] { Detach(Shared().sender.SendAsync(sMasked)); });
    } catch (const std::exception& ex) {
        PCLUtility::AddLogEx(ex);
    }
}

void Utility::LogMessageJsonExAsynch(const QString& sMessage, const std::exception& ex,
                                     std::source_location caller) noexcept {
    const QString sType = Diagnostics::TypeName(ex);
    try {
        const QString sFailure = *ex.what() ? MessageOf(ex) : "null exception message";
        LogMessageJsonAsync(sMessage + NL + sType + ": " + sFailure + NL + " Stack Trace:" + NL +
                            PCLUtility::RetrieveStackTrace(ex) + NL + "Type: " + sType + NL + CallerLines(caller));
    } catch (const std::exception& inner) {
        // Reached when building the long text failed, so this one needs little more than the type,
        // which was fetched before the try.
        LogMessageJsonAsync("Exception in LogMessageJsonExAsynch(). Type:" + sType);
        PCLUtility::AddLogEx(inner);
    }
    PCLUtility::AddLogEx(ex);
}

void Utility::LogMessageJsonExAsynch(const QString& sMessage, std::nullptr_t, std::source_location caller) noexcept {
    LogMessageJsonAsync(sMessage + NL + CallerLines(caller));
}

void Utility::LogMessageOnceJsonAsync(const QString& sKey, const QString& sMessage) noexcept {
    {
        // Check and insertion share one lock, so two threads with the same key cannot both pass.
        // It is released before the report, which takes the same mutex. Keys stay until the
        // process ends.
        const std::lock_guard lock(Shared().mutex);
        if (Shared().concurrentBagLogOnceKeys.contains(sKey)) return;
        Shared().concurrentBagLogOnceKeys.insert(sKey);
    }
    LogMessageJsonAsync(sMessage);
}

void Utility::LogExceptionExclusive(const std::exception& ex, const QString& sMessage,
                                    std::initializer_list<ErrorKind> excludedKinds) noexcept {
    if (std::ranges::count(excludedKinds, KindOf(ex)) > 0) {
        PCLUtility::AddLogEx(ex);
    } else {
        LogMessageJsonExAsynch(sMessage, ex);
    }
}

bool Utility::IsEnvironmentFailure(const std::exception& ex) {
    using enum ErrorKind;
    static constexpr std::array kKinds{Refused,  Reset,  Unreachable, HostNotFound, TimedOut,  Tls,
                                       NotFound, Denied, DiskFull,    Busy,         Cancelled, IO};
    // Running out of memory is recognised by its type, whatever kind KindOf gives it.
    return std::ranges::count(kKinds, KindOf(ex)) > 0 || dynamic_cast<const std::bad_alloc*>(&ex);
}

void Utility::LogOrReport(const QString& sMessage, const std::exception& ex, std::source_location caller) noexcept {
    // Must come first: Cancelled also counts as an environment failure and would be logged below.
    if (KindOf(ex) == ErrorKind::Cancelled) return;
    if (IsEnvironmentFailure(ex)) {
        PCLUtility::AddLog(sMessage);
        PCLUtility::AddLogEx(ex);
    } else {
        LogMessageJsonExAsynch(sMessage, ex, caller);
    }
}

void Utility::ReportDeviceInfoAsync(const QString& sMake, const QString& sModel, const QString& sAppInfo) {
    if (GetServerURL().isEmpty()) return;
    // Captures copies, since the caller's strings may be gone when the main thread gets to this.
    PostToMainThread([=] { Detach(ReportSender::SendDeviceInfoAsync(sMake, sModel, sAppInfo)); });
}

// An empty function turns the observer off. The old one is destroyed under the lock, so nothing it
// owns may report from its destructor.
void Utility::SetReportObserver(std::function<void(const QString&)> observer) {
    const std::lock_guard lock(Shared().mutex);
    Shared().observer = std::move(observer);
}
