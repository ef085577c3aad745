#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>

/// The result of a coroutine. It starts at once, runs on the thread that called it, and goes on when the task is
/// dropped. A coroutine takes its arguments by value and holds its object alive; no capturing lambda is a coroutine.
template <typename T = void>
using Task = QCoro::Task<T>;

using namespace std::chrono_literals;
