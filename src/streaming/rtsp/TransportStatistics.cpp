/*
 * Measures how long reads of the data socket take and how fast bytes arrive. `Start` sets the time
 * base and must come first; stream reads and datagrams then both end in `CountBytes`.
 */
#include "streaming/rtsp/TransportStatistics.h"

#include <algorithm>

using namespace std::chrono_literals;

void TransportStatistics::Start(TimePoint now) {
    _start = _lastRead = now;
}

void TransportStatistics::CountRead(int iCount, TimePoint now) {
    const auto iDurationMS = (now - std::exchange(_lastRead, now)) / 1ms;
    // 250 ms falls into cell 2, and 5 s into the last, cell 19.
    ++streamReadDurations100MS[std::clamp<std::int64_t>(iDurationMS / 100, 0,
                                                        std::ssize(streamReadDurations100MS) - 1)];
    const auto dCapped = static_cast<double>(std::clamp<std::int64_t>(iDurationMS, 0, UINT32_MAX));
    // Moves a fifth of the way to the new value: 100 and a read of 200 ms give 120.
    SocketStreamReadingElaspeMS = static_cast<std::uint32_t>(SocketStreamReadingElaspeMS * 0.8 + dCapped * 0.2);
    iTCPDataCount += iCount;
    CountBytes(iCount, now);
}

void TransportStatistics::CountDatagram(std::size_t iSize, TimePoint now) {
    CountBytes(static_cast<std::int64_t>(iSize), now);
}

void TransportStatistics::CountBytes(std::int64_t iCount, TimePoint now) {
    constexpr double kHeaderOverhead = 1.03;
    dtLastSocketActivity = now;
    _iBytes += iCount;
    // Renews the rate at every tenth count, and only once time has passed, as it divides by that
    // time.
    if (++_iReads % 10 != 0 || now <= _start) return;
    const double dSeconds = std::chrono::duration<double>(now - _start).count();
    fDataRateMbits = static_cast<float>(static_cast<double>(_iBytes) * 8 / dSeconds / 1e6 * kHeaderOverhead);
}
