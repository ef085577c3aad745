#include "streaming/recording/DecodingOrder.h"

#include <algorithm>

#include "mp4/StreamFormat.h"
#include "streaming/recording/SampleGrouper.h"

namespace {

/// H.264 and H.265 decoders hold no more pictures than this.
constexpr std::size_t kDepthMax = 16;
constexpr std::int64_t kStepMax = SampleGrouper::kStepMaxS * MP4::VIDEO_TIME_SCALE;

}  // namespace

void DecodingOrder::Add(MP4::RecordedSample picture, std::int64_t iShownAt) {
    if (!_recentTimes.empty()) {
        const auto uiOvertaken = static_cast<std::size_t>(
            std::ranges::count_if(_recentTimes, [&](std::int64_t iTime) { return iTime > iShownAt; }));
        // A key frame is never reordered, and no picture goes before all recent ones or onto the time of one: there
        // the camera's clock has been set back.
        const bool bClockSetBack = uiOvertaken > 0 && (picture.bKeyFrame || uiOvertaken == _recentTimes.size() ||
                                                       std::ranges::find(_recentTimes, iShownAt) != _recentTimes.end());
        if (bClockSetBack || std::abs(iShownAt - _recentTimes.back()) > kStepMax)
            Flush();
        else
            _uiDepth = std::max(_uiDepth, uiOvertaken);
    }

    _recentTimes.push_back(iShownAt);
    if (_recentTimes.size() > kDepthMax + 1) _recentTimes.pop_front();
    _unusedTimes.insert(iShownAt);
    _waiting.push_back({std::move(picture), iShownAt});
    while (_waiting.size() > _uiDepth) ReleaseFirst();
}

void DecodingOrder::Flush() {
    while (!_waiting.empty()) ReleaseFirst();
    _recentTimes.clear();
    _lastDecodingTime.reset();
}

void DecodingOrder::ReleaseFirst() {
    Waiting first = std::move(_waiting.front());
    _waiting.pop_front();

    // Before the depth was known, a later time may have been given out already.
    const std::int64_t iEarliest = _unusedTimes.extract(_unusedTimes.begin()).value();
    const std::int64_t iDecodingTime = _lastDecodingTime ? std::max(iEarliest, *_lastDecodingTime + 1) : iEarliest;
    _lastDecodingTime = iDecodingTime;

    // Pictures that share a time (two fields, a stopped clock) are shown in the order in which they came.
    if (_uiDepth > 0)
        first.picture.iCompositionOffset =
            static_cast<std::int32_t>(std::clamp(first.iShownAt - iDecodingTime, -kStepMax, kStepMax));
    _output(std::move(first.picture), iDecodingTime);
}
