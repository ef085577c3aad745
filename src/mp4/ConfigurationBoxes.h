#pragma once

#include "mp4/MP4Box.h"

namespace MP4 {

/// What an H.264 decoder needs before the first picture (ISO/IEC 14496-15 section 5.3.3.1).
struct AVCDecoderConfigurationRecord {
    std::uint8_t configurationVersion = 1;
    std::uint8_t AVCProfileIndication = 0;
    std::uint8_t profile_compatibility = 0;
    std::uint8_t AVCLevelIndication = 0;
    std::uint8_t lengthSizeMinusOne = 3;
    std::vector<Bytes> listSPS;  ///< NAL units without start code
    std::vector<Bytes> listPPS;
};

/// Holds the H.264 configuration record.
class AVCConfigurationBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "avcC";
    /// The NAL unit header, the profile, the constraint flags and the level.
    static constexpr std::size_t kSpsLengthMin = 4;

    AVCConfigurationBox() : MP4Box(TYPE) {}
    /// Throws for an SPS that is too short.
    AVCConfigurationBox(const Bytes& sps, const Bytes& pps);

    AVCDecoderConfigurationRecord AVCConfig;

private:
    void Fields(FieldCoder& code) override;
};

/// What an H.265 decoder needs before the first picture (ISO/IEC 14496-15 section 8.3.3.1), as its bytes. A record that
/// was read is not interpreted.
struct HEVCDecoderConfigurationRecord {
    HEVCDecoderConfigurationRecord() = default;
    /// Throws when a set is missing or the SPS does not parse.
    HEVCDecoderConfigurationRecord(const Bytes& vps, const Bytes& sps, const Bytes& pps);

    Bytes listData;
};

/// Holds the H.265 configuration record.
class HEVCConfigurationBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "hvcC";

    HEVCConfigurationBox() : MP4Box(TYPE) {}
    HEVCConfigurationBox(const Bytes& vps, const Bytes& sps, const Bytes& pps)
        : MP4Box(TYPE), HEVCConfig(vps, sps, pps) {}

    HEVCDecoderConfigurationRecord HEVCConfig;

private:
    void Fields(FieldCoder& code) override { code.Rest(HEVCConfig.listData); }
};

}  // namespace MP4
