#pragma once

#include <cstdint>
#include <span>
#include <vector>

/// How an MPEG-4 generic payload (RFC 3640) lays out the headers of its access units, as the format parameters of the
/// description say. Lengths are in bits; a length of 0 leaves its field out.
struct AUHeaderFormat {
    static constexpr int kLengthMax = 32;

    int sizeLength = 0;
    int indexLength = 0;
    int indexDeltaLength = 0;
    int CTSDeltaLength = 0;
    int DTSDeltaLength = 0;
    bool randomAccessIndication = false;
    int streamStateIndication = 0;
    int auxiliaryDataSizeLength = 0;
    /// The size in bytes of every unit, for a format without sizeLength.
    int constantSize = 0;

    /// Every length lies between 0 and `kLengthMax`, and sizes are given one way or the other at most.
    bool IsValid() const;
    /// Whether a payload begins with AU-headers-length and the AU headers.
    bool HasHeaders() const;
};

/// One access unit in a payload, viewing the payload's bytes.
struct AccessUnit {
    /// Counted from the payload's first unit, whose time is the packet's: so many unit durations later.
    std::uint32_t uiIndex = 0;
    std::span<const std::uint8_t> bytes;
};

/// What a payload holds.
struct AccessUnits {
    enum class Fault {
        None,
        /// A header or a unit reaches beyond the payload, as a fragment of a unit does.
        TooShort,
        /// Bytes are left over behind the last unit; the units are given.
        UnusedTail,
        /// The format itself cannot be read.
        BadFormat,
    };

    std::vector<AccessUnit> units;
    Fault fault = Fault::None;
};

/// Reads the AU-header section, the auxiliary section and the access units of one payload (RFC 3640 section 3.2).
/// It checks every length against the payload and does no I/O.
AccessUnits ReadAccessUnits(std::span<const std::uint8_t> payload, const AUHeaderFormat& format);
