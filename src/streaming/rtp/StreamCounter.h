#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "streaming/rtp/RTPStatistics.h"

/// Keeps the `RTPStatistics` of a receiver as its depacketisers tell it what has come.
class StreamCounter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    const RTPStatistics& Statistics() const { return _statistics; }

    /// A new transport run begins.
    void Reset();
    /// The time at which whatever is counted next has arrived.
    void SetArrival(TimePoint arrival) { _now = arrival; }
    void SetLostPackets(std::int64_t iLost) { _statistics.iLostPackets = iLost; }

    void AddNALData() { ++_statistics.iRTPPacketsTotal; }
    void AddNALTypeCount(std::uint8_t byteNALType) { ++_statistics.DictNALTypeCount[byteNALType]; }
    void AddNonImageUnit();
    void AddH26xPicture(std::uint64_t uTimeStampTick);
    void AddJPEGPicture();
    void AddLostPicture() { ++_statistics.iLostPictures; }
    void AddMP4VPacket();
    /// An audio packet with that RTP time stamp, at that stream time.
    void AddAudioPacket(std::uint32_t uiTimeStamp, std::uint64_t ulStreamTime);
    void AddAudioSample() { ++_statistics.uiAudioDataCount; }

private:
    /// The whole milliseconds since the previous call; nothing for the first.
    std::optional<std::int64_t> TakeInterval();
    /// Counts a picture of a stream whose rate is measured over five of them at a time.
    void AddCoarselyTimedPicture();

    RTPStatistics _statistics;
    TimePoint _now;
    std::optional<TimePoint> _frameTimePre;
    double _dFrameTimeAve = 0;
};
