#include "streaming/rtp/CircularTimeStamp.h"

#include <algorithm>

std::uint64_t CircularTimeStamp::GetCurrentTimeStamp(std::uint32_t uiTimeStamp) {
    constexpr std::int64_t kLongestReordering = 90'000;

    _lTotal += static_cast<std::int32_t>(uiTimeStamp - _uiValuePre);
    _uiValuePre = uiTimeStamp;
    // A packet from just before the first one must not shift all later times. Further back, the sender's clock has
    // been set, and time has to go on from there rather than stand at 0 until it has caught up.
    if (_lTotal < -kLongestReordering) _lTotal = 0;
    return std::max<std::int64_t>(_lTotal, 0);
}
