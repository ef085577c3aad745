#pragma once

#include <functional>

#include "platform/Task.h"

/// Runs `work` later on the main thread, which is the UI thread, and reports what it throws. Any thread may call,
/// also one without an event loop. Without an application object nothing runs.
void PostToMainThread(std::function<void()> work);

/// Runs `work` on the main thread, at once when called there, and gives back what it throws.
Task<> RunOnMainThread(std::function<void()> work);
