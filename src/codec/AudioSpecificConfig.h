#pragma once

#include <cstdint>
#include <span>

/// What a file's sound description needs of an MPEG-4 audio configuration (ISO/IEC 14496-3 1.6.2.1): the sound a
/// decoder gives out.
struct AudioSpecificConfig {
    /// Throws an `Error` of the kind `InvalidData` for a configuration that is cut short or uses a reserved value.
    explicit AudioSpecificConfig(std::span<const std::uint8_t> bytes);

    std::uint32_t audioObjectType = 0;
    /// In Hz; with spectral band replication, that of the replicated band, which is what comes out.
    std::uint32_t samplingFrequency = 0;
    std::uint32_t channelConfiguration = 0;
    /// From the channel configuration, or from the program config element where that is 0; two for parametric stereo.
    std::uint16_t uiChannelCount = 0;
};
