#pragma once

#include <memory>

#include <QString>

/// A viewing page's claim to keep running while the window is in the background. This desktop never suspends a
/// program, so the claim is always granted and never revoked; what remains is that quitting waits for its deferrals.
/// UI thread only.
namespace ExtendedExecutionHelper {

/// Completed by being dropped. Completing the last one ends the session.
using Deferral = std::shared_ptr<void>;

/// Replaces the session, if there is one.
void RequestSession(const QString& sDescription);
void ClearSession();
bool IsRunning();
/// Throws when there is no session.
[[nodiscard]] Deferral GetExecutionDeferral();

}  // namespace ExtendedExecutionHelper
