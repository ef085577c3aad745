#pragma once

#include <functional>

#include "core/AtomicBool.h"
#include "platform/Task.h"

namespace Utility {

/// Runs `function` once `flag` is clear, and keeps the flag set meanwhile. A failure is reported, not passed on. The
/// flag must outlive the task. Where nobody else reads the flag, prefer `AsyncLock`, which does not poll.
Task<> Lock(AtomicBool& flag, std::function<Task<>()> function);

}  // namespace Utility
