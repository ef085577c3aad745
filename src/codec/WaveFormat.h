#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QString>

/// The format of an audio stream, as the "fmt " chunk of a WAV file describes it. Serialized forms are little-endian.
struct WaveFormatEx {
    /// The length of the serialized header, without `ext`.
    static constexpr int SizeOf = 18;

    static constexpr std::int16_t FormatPCM = 1;
    static constexpr std::int16_t FormatIEEE = 3;
    static constexpr std::int16_t WAVE_FORMAT_RAW_AAC1 = 0x00FF;
    static constexpr std::int16_t WAVE_FORMAT_PCM = 0x0001;
    static constexpr std::int16_t WAVE_FORMAT_MPEG_HEAAC = 0x1610;
    static constexpr std::int16_t WAVE_FORMAT_ALAW = 0x0006;
    static constexpr std::int16_t WAVE_FORMAT_MULAW = 0x0007;

    std::int16_t FormatTag = 0;
    std::int16_t Channels = 0;
    std::int32_t SamplesPerSec = 0;
    std::int32_t AvgBytesPerSec = 0;
    /// Bytes per sample frame, all channels together.
    std::int16_t BlockAlign = 0;
    std::int16_t BitsPerSample = 0;
    /// The number of extra bytes behind the header.
    std::int16_t Size = 0;
    std::vector<std::uint8_t> ext{};

    /// Throws unless this is consistent mono or stereo PCM of 8 or 16 bits.
    void ValidateWaveFormat() const;
    /// Reads the serialized form. Throws for fewer than 16 bytes.
    void SetFromByteArray(std::span<const std::uint8_t> bytes);
    /// Applies an MPEG-4 channel configuration; 0 changes nothing. Throws for one above 7.
    void ConfigureChannels(unsigned uiChannelConfiguration);

    /// The bytes, in whole sample frames, that hold a duration given in 100-nanosecond ticks.
    std::int64_t BufferSizeFromAudioDuration(std::int64_t lDuration) const;
    /// The duration of so many bytes in 100-nanosecond ticks; 0 when the data rate is not known.
    std::int64_t AudioDurationFromBufferSize(std::uint32_t uiByteCount) const;

    /// The header and the extra bytes in upper-case hexadecimal.
    QString ToHexString() const;
    /// The 18 header bytes, one character each.
    QString ToString() const;

    bool operator==(const WaveFormatEx&) const = default;
};

/// The AAC extension of `WaveFormatEx`.
struct HEAACWaveInfo {
    static constexpr int SizeOf = WaveFormatEx::SizeOf + 10;

    WaveFormatEx wfx{};
    /// 0: raw AAC frames.
    std::uint16_t wPayloadType = 0;
    /// The MPEG-4 audio profile and level; 0xFE when it is not given.
    std::uint16_t wAudioProfileLevelIndication = 0;
    /// 0: an AudioSpecificConfig follows.
    std::uint16_t wStructType = 0;
    std::uint16_t wReserved1 = 0;
    std::uint16_t dwReserved2 = 0;

    QString ToHexString() const;

    bool operator==(const HEAACWaveInfo&) const = default;
};

/// The format of an AAC stream with its AudioSpecificConfig.
struct HEAACWaveFormat {
    HEAACWaveInfo wfInfo{};
    std::vector<std::uint8_t> baAudioSpecificConfig{};

    int SizeOf() const { return static_cast<int>(baAudioSpecificConfig.size()) + HEAACWaveInfo::SizeOf; }
    QString ToHexString() const;

    bool operator==(const HEAACWaveFormat&) const = default;
};
