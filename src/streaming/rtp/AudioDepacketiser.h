#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "streaming/rtp/RTPContext.h"
#include "streaming/rtp/RTPPacket.h"

/// Makes samples of audio packets: AAC (RFC 3640, one access unit a packet) as it comes, G.711 decoded to PCM.
class AudioDepacketiser {
public:
    explicit AudioDepacketiser(RTPContext& context) : _context(context) {}

    /// A malformed packet is logged and dropped; one of another encoding is ignored.
    void ProcessAudioPayload(const RTPPacket& packet);

private:
    /// The access unit in an AAC payload; empty when there is none to use.
    std::span<const std::uint8_t> FindAccessUnit(std::span<const std::uint8_t> payload);
    void QueueAudioData(std::uint64_t ulStreamTime, std::vector<std::uint8_t> bytes);

    RTPContext& _context;
    bool _bUnusedTailReported = false;
};
