#pragma once

#include <QString>

#include "platform/Task.h"

/// The maker's announcements to the app's users. Without a server nothing is asked.
namespace Utility {

/// Fetches the new ones and shows them two seconds later. Returns at once.
void CheckAnnouncement();

/// The text of those not yet received; empty when there are none or they cannot be had. Never fails.
Task<QString> ReadNewAnnouncements();

/// Shows the text unless it is the one seen last. The very first is only stored: it is no news to a new user.
void ShowNewAnnouncement(const QString& sAnnouncement);

}  // namespace Utility
