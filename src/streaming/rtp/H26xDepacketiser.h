#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "streaming/rtp/OutputSetup.h"
#include "streaming/rtp/PictureAssembler.h"
#include "streaming/rtp/RTPContext.h"
#include "streaming/rtp/RTPPacket.h"

/// Takes the payloads of one run of H.264 (RFC 6184) or H.265 (RFC 7798) apart into NAL units, and hands on the
/// pictures that they make up.
class H26xDepacketiser {
public:
    explicit H26xDepacketiser(RTPContext& context);
    H26xDepacketiser(const H26xDepacketiser&) = delete;
    H26xDepacketiser& operator=(const H26xDepacketiser&) = delete;

    void ProcessH26XPayload(const RTPPacket& packet);

    const ParameterSets& Sets() const { return _setup.Sets(); }

private:
    using Bytes = std::span<const std::uint8_t>;

    void ProcessH264(const RTPPacket& packet);
    void ProcessSTAPA(const RTPPacket& packet);
    void ProcessFUA(const RTPPacket& packet);
    void ProcessH265(const RTPPacket& packet);
    void ProcessH265Aggregation(const RTPPacket& packet);
    void ProcessH265Fragment(const RTPPacket& packet);

    /// Adds a fragment to the unit in hand; `header` is the NAL unit header to begin with if it is the first.
    /// True when the unit is whole.
    bool AppendNALData(std::uint8_t byteFUHeader, Bytes header, Bytes fragment, std::uint64_t ulStreamTime);
    void ProcessSingleUnit(Bytes unit, std::uint64_t ulStreamTime);
    /// Hands on `bytes`, which are one unit unless the camera has strung several together with start codes.
    void CompleteUnits(Bytes bytes, std::uint64_t ulStreamTime);
    void CompleteUnit(Bytes unit, std::uint64_t ulStreamTime);
    void OnPicture(const VideoSample& sample);

    RTPContext& _context;
    const VideoEncoding _encoding;
    OutputSetup _setup;
    PictureAssembler _pictures;

    /// The fragmented unit being received, with its header; empty when there is none.
    std::vector<std::uint8_t> _unit;
    std::uint64_t _ulTimeStampCurrentPacket = 0;
    bool _bEmptyUnitReported = false;
};
