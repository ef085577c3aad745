#pragma once

#include <QString>

/// Where a decoder's recording stands. `Processing` is the time in which it is being finished.
enum class RecordingState { Idle = 0, Recording = 1, Processing = 2 };

/// The enumerator's name, as it is logged.
inline QString ToString(RecordingState state) {
    switch (state) {
        case RecordingState::Idle: return "Idle";
        case RecordingState::Recording: return "Recording";
        case RecordingState::Processing: return "Processing";
    }
    return {};
}
