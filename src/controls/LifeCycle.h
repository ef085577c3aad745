#pragma once

namespace LifeCycle {

/// True from the moment the app begins to end or restart, which is before the page is left.
bool IsQuitting();
void BeginQuitting();

}  // namespace LifeCycle
