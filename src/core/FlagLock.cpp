#include "core/FlagLock.h"

#include <QScopeGuard>

#include "core/Reports.h"

Task<> Utility::Lock(AtomicBool& flag, std::function<Task<>()> function) {
    while (!flag.TrySetTrue()) co_await Delay(50ms);
    const auto release = qScopeGuard([&] { flag.TrySetFalse(); });
    try {
        co_await function();
    } catch (const std::exception& ex) {
        LogMessageJsonAsync("Exception in Lock:" + MessageOf(ex) +
                            " Stack trace: " + PCLUtility::RetrieveStackTrace(ex));
    }
}
