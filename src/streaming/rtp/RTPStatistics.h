#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

/// What an RTP receiver has counted: a plain value, to be copied to the thread that shows it. Unless a member says
/// otherwise it covers the receiver's whole life.
struct RTPStatistics {
    /// How many of the latest time stamps are kept.
    static constexpr std::size_t kTimeStampQueueSize = 10;
    /// How many audio packets the log tells the RTP time stamps of.
    static constexpr std::size_t kFirstAudioTimeStampCount = 30;

    /// Smoothed pictures per second; 30 at the start of each run.
    float fFrameRate = 0;
    /// How often the time between two pictures fell into each 100 ms cell in this run; the last cell takes the rest.
    std::array<std::int64_t, 20> completedFrameIntervas100MS{};

    /// NAL units by type.
    std::map<std::uint8_t, std::int64_t> DictNALTypeCount;
    /// H.264 and H.265 pictures.
    std::int64_t iH26xImageFrameCount = 0;
    /// NAL units that hold no picture data.
    std::int64_t iH26xNonImageFrameCount = 0;
    /// The sum of those two, and the packets of an MPEG-4 Visual stream.
    std::int64_t iTotalFrameCountH264 = 0;
    /// Pictures handed on, or the packets of an MPEG-4 Visual stream.
    std::uint64_t UireceivedPacketCount = 0;
    /// H.264 and H.265 units and fragments taken out of packets.
    std::int64_t iRTPPacketsTotal = 0;
    /// Video packets that never came.
    std::int64_t iLostPackets = 0;
    /// JPEG pictures dropped because some of their fragments never came.
    std::int64_t iLostPictures = 0;
    /// The times of the latest video samples, in 100-nanosecond ticks.
    std::deque<std::uint64_t> VideoTimeStampQueue;

    std::uint64_t uiAudioPacketCount = 0;
    /// Audio samples handed on.
    std::uint64_t uiAudioDataCount = 0;
    /// The stream times of the latest audio packets, on the audio clock.
    std::deque<std::uint64_t> AudioTimeStampQueue;
    /// The RTP time stamps of the first audio packets, as they came.
    std::vector<std::uint32_t> firstAudioRTPTimeStamps;
};
