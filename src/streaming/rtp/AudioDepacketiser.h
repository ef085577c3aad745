#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "streaming/rtp/RTPContext.h"
#include "streaming/rtp/RTPPacket.h"

/// Makes samples of audio packets: each AAC access unit (RFC 3640) as it comes, G.711 decoded to PCM.
class AudioDepacketiser {
public:
    explicit AudioDepacketiser(RTPContext& context) : _context(context) {}

    /// A malformed packet is logged and dropped; one of another encoding is ignored.
    void ProcessAudioPayload(const RTPPacket& packet);

private:
    /// Makes a sample of each access unit in an AAC payload.
    void ProcessAACPayload(const RTPPacket& packet);
    void QueueAudioData(std::uint64_t ulStreamTime, std::vector<std::uint8_t> bytes);

    RTPContext& _context;
    bool _bUnusedTailReported = false;
    bool _bBadFormatReported = false;
};
