#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "streaming/rtp/RTPContext.h"
#include "streaming/rtp/RTPPacket.h"

/// Makes JPEG files of the packets of one run of RTP JPEG (RFC 2435). Packets that it cannot use are dropped silently.
class JPEGDepacketiser {
public:
    explicit JPEGDepacketiser(RTPContext& context) : _context(context) {}

    /// Reads the JPEG marker segments that ONVIF devices send in the RTP header extension, above all for sizes that the
    /// payload header cannot express. Comes before the same packet's payload.
    void ProcessExtension(const RTPPacket& packet);

    void ProcessJPEGPayload(const RTPPacket& packet);

private:
    /// Takes the picture size from a start-of-frame segment, if the extension has one.
    void ReadExtensionSize();
    void FinishJPEGFrame(std::vector<std::uint8_t> abJPEG, std::uint64_t ulStreamTime);
    /// Drops the picture being gathered, which lacks a fragment.
    void CountLostPicture();
    /// The first packet of a picture brings tables that cannot be used: the picture is dropped.
    void RefuseTables();

    RTPContext& _context;
    PictureSize _size;
    /// The rebuilt header and the scan data so far.
    std::vector<std::uint8_t> _picture;
    /// The fragment offset that the next packet of the picture must have; nothing while no picture is gathered.
    std::optional<std::uint32_t> _uiNextOffset;
    /// The time stamp of the picture being gathered, or of the last one.
    std::optional<std::uint64_t> _ulPictureTime;
    /// The current picture has been dropped and counted; its further packets are ignored.
    bool _bGivenUp = false;
    bool _bTablesRefusedLogged = false;
    /// The contents of the current picture's header extensions.
    std::vector<std::uint8_t> _extension;
};
