#include "playback/PresentationClock.h"

#include <algorithm>

namespace {
// Each picture gives up this part of its wait: 400 ms of lag are gone after about a second at 25 pictures a second.
constexpr int kCatchUpDivisor = 8;
}  // namespace

PresentationClock::TimePoint PresentationClock::Schedule(std::chrono::milliseconds timestamp, TimePoint arrival,
                                                         double dRate) {
    using Duration = TimePoint::duration;
    Duration hold{};
    if (_previousDue) {
        const auto step = std::chrono::duration_cast<Duration>((timestamp - _previousTimestamp) / dRate);
        hold = std::max(Duration(), *_previousDue + step - arrival);
        hold = std::min<Duration>(hold - hold / kCatchUpDivisor, kMaxHold);
    }
    _previousTimestamp = timestamp;
    _previousDue = arrival + hold;
    return *_previousDue;
}
