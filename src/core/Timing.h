#pragma once

#include <chrono>
#include <cstdint>

#include "platform/Async.h"

namespace Utility {

/// Milliseconds of the steady clock. Only differences mean anything.
inline std::int64_t GetElapsedTimeMS() {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// A token for the whole process.
inline const CancelToken cts;

/// Cancels `cts`, for good.
inline void CancelAll() {
    cts.Cancel();
}

}  // namespace Utility
