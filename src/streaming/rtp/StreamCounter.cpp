/*
 * Derives frame rates, an interval histogram and packet counts from the moments at which pictures
 * and packets are reported. The arrival time has to be set before a picture is added, because
 * intervals are taken from it and not from a clock. H.26x pictures are timed one by one, JPEG and
 * MP4V ones in groups of five, and both ways share the same previous time and picture counter.
 */
#include "streaming/rtp/StreamCounter.h"

#include <algorithm>
#include <utility>

namespace {

/// A running average that the newest value moves by a twentieth; 0 stands for no value yet.
double Smooth(double dAverage, double dNewest) {
    return dAverage == 0 ? dNewest : 0.95 * dAverage + 0.05 * dNewest;
}

void KeepLatest(std::deque<std::uint64_t>& queue, std::uint64_t ulTime) {
    queue.push_back(ulTime);
    if (queue.size() > RTPStatistics::kTimeStampQueueSize) queue.pop_front();
}

}  // namespace

// Only these three figures start anew; the other counts, the time stamp queues and the averaged
// frame time continue.
void StreamCounter::Reset() {
    _statistics.fFrameRate = 30;
    _statistics.completedFrameIntervas100MS = {};
    _statistics.iLostPackets = 0;
}

void StreamCounter::AddNonImageUnit() {
    ++_statistics.iH26xNonImageFrameCount;
    ++_statistics.iTotalFrameCountH264;
}

void StreamCounter::AddH26xPicture(std::uint64_t uTimeStampTick) {
    ++_statistics.iH26xImageFrameCount;
    ++_statistics.iTotalFrameCountH264;
    ++_statistics.UireceivedPacketCount;
    KeepLatest(_statistics.VideoTimeStampQueue, uTimeStampTick);

    auto& histogram = _statistics.completedFrameIntervas100MS;
    // The last cell takes the long intervals and also the first picture, which has no interval. An
    // interval of 250 ms goes to cell 2.
    std::int64_t iCell = std::ssize(histogram) - 1;
    if (const auto interval = TakeInterval()) {
        // At least 1, since an average of 0 would mean "no value yet" and would also be divided
        // by.
        const std::int64_t iInterval = std::max<std::int64_t>(1, *interval);
        iCell = std::min(iCell, iInterval / 100);
        _dFrameTimeAve = Smooth(_dFrameTimeAve, static_cast<double>(iInterval));
        _statistics.fFrameRate = static_cast<float>(1000 / _dFrameTimeAve);
    }
    ++histogram[iCell];
}

void StreamCounter::AddJPEGPicture() {
    AddCoarselyTimedPicture();
}

void StreamCounter::AddMP4VPacket() {
    ++_statistics.iTotalFrameCountH264;
    AddCoarselyTimedPicture();
}

void StreamCounter::AddAudioPacket(std::uint32_t uiTimeStamp, std::uint64_t ulStreamTime) {
    ++_statistics.uiAudioPacketCount;
    if (auto& first = _statistics.firstAudioRTPTimeStamps; first.size() < RTPStatistics::kFirstAudioTimeStampCount) {
        first.push_back(uiTimeStamp);
    }
    KeepLatest(_statistics.AudioTimeStampQueue, ulStreamTime);
}

void StreamCounter::AddCoarselyTimedPicture() {
    if (++_statistics.UireceivedPacketCount % 5 != 0) return;
    if (const std::int64_t iInterval = TakeInterval().value_or(0); iInterval > 0) {
        // The interval spans five pictures: 200 ms mean 25 per second, which moves a rate of 30 to
        // 29.75.
        _statistics.fFrameRate = static_cast<float>(Smooth(_statistics.fFrameRate, 5000.0 / iInterval));
    }
}

std::optional<std::int64_t> StreamCounter::TakeInterval() {
    // Storing the new time in the same step makes each interval begin where the previous one
    // ended.
    const std::optional<TimePoint> previous = std::exchange(_frameTimePre, _now);
    if (!previous) return std::nullopt;
    return std::chrono::round<std::chrono::milliseconds>(_now - *previous).count();
}
