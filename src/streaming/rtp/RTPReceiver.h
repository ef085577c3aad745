#pragma once

#include <chrono>
#include <memory>
#include <span>

#include "streaming/rtp/PackeType.h"
#include "streaming/rtp/RTPDescription.h"
#include "streaming/rtp/RTPListener.h"
#include "streaming/rtp/RTPStatistics.h"

/// Turns the RTP packets of one camera into samples, statistics and receiver reports. It does no I/O and reads no
/// clock, belongs to one thread, and trusts no length in a packet.
///
/// For each transport run: `Reset`, then `Configure` once the description has been read, then the packets.
class RTPReceiver {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    /// The listener must outlive the receiver. No report is made sooner than 10 s after `now`.
    RTPReceiver(RTPListener& listener, TimePoint now);
    ~RTPReceiver();

    /// Begins a new transport run: stream times, sequence numbers, parameter sets and unfinished pictures are
    /// forgotten.
    void Reset();

    /// Sets what the packets hold. It may be called again before the first packet, as more becomes known.
    void Configure(RTPDescription description);

    /// Handles one packet. The bytes are only borrowed. Never throws: a bad packet is dropped.
    void ProcessRTPandRTCPPacket(PackeType pt, std::span<const std::uint8_t> abPacket, TimePoint arrival);

    /// Whether an RTP packet has come since the last `Reset`.
    bool HasReceivedRTP() const;

    /// The parameter sets known in this run.
    const ParameterSets& GetParameterSets() const;

    const RTPStatistics& Statistics() const;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};
