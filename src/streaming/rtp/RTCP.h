#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QString>

/// An RTCP receiver report with one report block (RFC 3550 section 6.4.2).
struct ReceiverrReport {
    struct SSRC {
        std::uint32_t id = 0;
        std::uint8_t fraction_lost = 0;
        /// Its low 24 bits are sent.
        std::uint32_t cumulative_number_of_packets_lost = 0;
        std::uint32_t extended_highest_sequence_number_received = 0;
        std::uint32_t interarrival_jitter = 0;
        std::uint32_t last_SR_timestamp = 0;
        std::uint32_t delay_since_last_SR = 0;
    };

    static constexpr std::uint8_t PT = 201;

    /// The reporter.
    std::uint32_t SSRC_ID = 0;
    SSRC ssrc;

    std::vector<std::uint8_t> serialize() const;
};

/// An RTCP source description of one source with one item (RFC 3550 section 6.5).
struct SDES {
    struct Item {
        static constexpr std::uint8_t btyeType = 1;  // CNAME
        QString sText;
    };
    struct Chunk {
        std::uint32_t SSRC = 0;
        Item item;
    };

    static constexpr std::uint8_t PT = 202;

    Chunk chunk;

    std::vector<std::uint8_t> serialize() const;
};

/// Throws when a compound RTCP packet begins with a report that is shorter than its count of blocks demands.
void CheckRTCPPacket(std::span<const std::uint8_t> bytes);
