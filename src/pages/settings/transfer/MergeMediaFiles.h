#pragma once

#include "platform/Task.h"

/// Lets the user pick a recording and the WAV file that was kept beside it, and makes one MP4 file of them. The user
/// is told the outcome, and nothing is thrown.
Task<> MergeMediaFilesAsync();
