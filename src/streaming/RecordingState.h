#pragma once

/// Where a decoder's recording stands. `Processing` is the time in which it is being finished.
enum class RecordingState { Idle = 0, Recording = 1, Processing = 2 };
