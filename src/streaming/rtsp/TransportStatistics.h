#pragma once

#include <array>
#include <chrono>
#include <cstdint>

/// What has come in on the sockets of one connection.
struct TransportStatistics {
    using TimePoint = std::chrono::steady_clock::time_point;

    /// Bytes read from the data socket.
    std::int64_t iTCPDataCount = 0;
    /// RTP and RTCP packets handed on, whichever way they came.
    std::uint64_t uiRTPRTCPPacketCount = 0;
    TimePoint dtLastSocketActivity;
    float fDataRateMbits = 0;
    /// How often a read of the data socket took 0 to 100 ms, 100 to 200 ms and so on; the last cell takes the rest.
    std::array<std::int64_t, 20> streamReadDurations100MS{};
    /// The smoothed duration of a read.
    std::uint32_t SocketStreamReadingElaspeMS = 0;

    /// The connection is up.
    void Start(TimePoint now);
    /// A read of the data socket, which has been waiting since the one before, has given `iCount` bytes.
    void CountRead(int iCount, TimePoint now);
    void CountDatagram(std::size_t iSize, TimePoint now);

private:
    void CountBytes(std::int64_t iCount, TimePoint now);

    TimePoint _start;
    TimePoint _lastRead;
    std::int64_t _iBytes = 0;
    std::uint64_t _iReads = 0;
};
