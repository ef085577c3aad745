#pragma once

#include <chrono>
#include <optional>

/// Decides when the pictures of a live stream are shown. Pictures that arrive in a burst are spread out by their
/// times, but none is held for long, and whatever lag there is shrinks with every picture.
class PresentationClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr std::chrono::milliseconds kMaxHold{400};

    /// When to show the next picture: never before its arrival, nor more than `kMaxHold` after it.
    TimePoint Schedule(std::chrono::milliseconds timestamp, TimePoint arrival, double dRate);

private:
    std::optional<TimePoint> _previousDue;
    std::chrono::milliseconds _previousTimestamp{};
};
