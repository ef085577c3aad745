#pragma once

#include <cstdint>
#include <optional>
#include <span>

/// What the header of an RTP packet (RFC 3550 section 5.1) claims. Its lengths may point outside the packet.
struct RTPHeader {
    bool bPadding = false;
    bool bExtension = false;
    bool bMarker = false;
    std::uint16_t iSequence = 0;
    std::uint32_t uiTimeStamp = 0;
    /// The profile value of the header extension, and the length of its contents in 32-bit words.
    std::uint16_t usExtension = 0;
    std::uint16_t usExtLength = 0;
    /// Where the payload begins.
    std::ptrdiff_t iStartIndex = 0;
    /// Its length without padding; negative when the header claims more than the packet holds.
    std::ptrdiff_t iPayloadCount = 0;

    /// Nothing when the packet ends inside the fixed header or before the length of its extension.
    static std::optional<RTPHeader> Parse(std::span<const std::uint8_t> bytes);
};

/// An RTP packet whose lengths hold, viewing the bytes it was parsed from.
struct RTPPacket : RTPHeader {
    std::span<const std::uint8_t> extension;
    std::span<const std::uint8_t> payload;  // without padding
    /// The time stamp, unwrapped and counted from the stream's first packet.
    std::uint64_t ulStreamTime = 0;

    /// Nothing when a length in `header`, which was parsed from `bytes`, points outside them.
    static std::optional<RTPPacket> From(const RTPHeader& header, std::span<const std::uint8_t> bytes);
};

/// The 16-bit number in network byte order at `iIndex`, which the caller has checked.
constexpr std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t iIndex) {
    return static_cast<std::uint16_t>(bytes[iIndex] << 8 | bytes[iIndex + 1]);
}

/// The most that is gathered for one picture, so that a sender that never ends one cannot use up the memory.
inline constexpr std::size_t kMaxPictureBytes = 32 << 20;
