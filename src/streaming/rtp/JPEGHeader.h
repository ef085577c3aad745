#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/VideoEncoding.h"

/// The headers that RTP leaves out of a JPEG picture (RFC 2435), rebuilt from the few values that it does send.
struct JPEGHeader {
    /// For luminance and for chrominance, in zig-zag order.
    using QuantizationTables = std::array<std::vector<std::uint8_t>, 2>;

    PictureSize size;
    /// Chrominance is halved vertically too (4:2:0), not only horizontally (4:2:2).
    bool bHalfVerticalChroma = false;
    std::uint16_t usRestartInterval = 0;
    QuantizationTables listQuantizationTables;

    /// The tables that a Q factor below 128 stands for.
    static QuantizationTables MakeTables(int iQ);

    /// Appends everything from the start-of-image marker up to the scan data.
    void AppendTo(std::vector<std::uint8_t>& picture) const;
};
