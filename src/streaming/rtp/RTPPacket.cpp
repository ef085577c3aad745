#include "streaming/rtp/RTPPacket.h"

#include "core/ByteOrder.h"

std::optional<RTPHeader> RTPHeader::Parse(std::span<const std::uint8_t> bytes) {
    constexpr std::ptrdiff_t kFixedHeader = 12;
    const std::ptrdiff_t iLength = std::ssize(bytes);
    if (iLength < kFixedHeader) return std::nullopt;

    RTPHeader header;
    header.bPadding = bytes[0] & 0x20;
    header.bExtension = bytes[0] & 0x10;
    header.bMarker = bytes[1] & 0x80;
    header.iSequence = Read16(bytes, 2);
    header.uiTimeStamp = PCLUtility::ToUIntBigEndian(bytes, 4);
    header.iStartIndex = kFixedHeader + 4 * std::ptrdiff_t{bytes[0] & 0x0F};
    if (header.bExtension) {
        if (header.iStartIndex + 4 > iLength) return std::nullopt;
        header.usExtension = Read16(bytes, header.iStartIndex);
        header.usExtLength = Read16(bytes, header.iStartIndex + 2);
        header.iStartIndex += 4 + 4 * header.usExtLength;
    }
    header.iPayloadCount = iLength - header.iStartIndex - (header.bPadding ? bytes.back() : 0);
    return header;
}

std::optional<RTPPacket> RTPPacket::From(const RTPHeader& header, std::span<const std::uint8_t> bytes) {
    if (header.iPayloadCount < 0) return std::nullopt;
    return RTPPacket{header, bytes.first(header.iStartIndex).last(std::size_t{4} * header.usExtLength),
                     bytes.subspan(header.iStartIndex, header.iPayloadCount)};
}
