#pragma once

#include "platform/Async.h"

namespace LifeCycle {

/// True from the moment the app begins to end or restart, which is before the page is left.
bool IsQuitting();
/// Cancelled at that moment: what work waits with that must not hold the end up.
const CancelToken& Quitting();
void BeginQuitting();
/// Nothing is ending any more, as at a new start. For tests that stand in for one in the same process.
void BeginAnew();

}  // namespace LifeCycle
