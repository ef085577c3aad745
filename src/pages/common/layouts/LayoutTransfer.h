#pragma once

#include "platform/Task.h"

/// Carries multi-view layouts between installations, as a ".mvc" file. Both commands ask the user for the file and
/// tell their own failures.
namespace LayoutTransfer {

Task<> PickAndExportAsync();
/// Adds the layouts that are not here yet. A damaged file adds none.
Task<> PickAndImportAsync();

}  // namespace LayoutTransfer
