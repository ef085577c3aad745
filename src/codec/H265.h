#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/VideoEncoding.h"

namespace H265 {

/// What the player and the MP4 writer need of a sequence parameter set (ITU-T H.265 7.3.2.2).
struct SPS {
    /// Parses one NAL unit, with or without start code. Throws when it is no SPS, is cut short or holds a value that
    /// the standard does not allow.
    explicit SPS(std::span<const std::uint8_t> unit);

    static constexpr std::uint8_t EXTENDED_SAR = 255;

    std::uint8_t ProfileID() const { return general_profile_idc; }
    /// The coded size, in luma samples.
    std::uint32_t uiImageWidth() const { return static_cast<std::uint32_t>(pic_width_in_luma_samples); }
    std::uint32_t uiImageHeight() const { return static_cast<std::uint32_t>(pic_height_in_luma_samples); }
    /// The displayed size: the coded size less what lies outside the conformance window.
    PictureSize Size() const;

    std::uint8_t nal_unit_type = 0;
    std::uint8_t nuh_temporal_id_plus1 = 0;
    std::uint8_t sps_max_sub_layers_minus1 = 0;
    bool sps_temporal_id_nesting_flag = false;
    std::uint64_t pic_width_in_luma_samples = 0;
    std::uint64_t pic_height_in_luma_samples = 0;
    std::uint64_t conf_win_left_offset = 0;  ///< the four offsets count chroma samples
    std::uint64_t conf_win_right_offset = 0;
    std::uint64_t conf_win_top_offset = 0;
    std::uint64_t conf_win_bottom_offset = 0;
    std::uint64_t chroma_format_idc = 0;
    std::uint64_t bit_depth_luma_minus8 = 0;
    std::uint64_t bit_depth_chroma_minus8 = 0;
    std::uint8_t general_profile_space = 0;
    bool general_tier_flag = false;
    std::uint8_t general_profile_idc = 0;
    std::array<bool, 32> general_profile_compatibility_flag{};
    std::uint8_t general_level_idc = 0;
    std::array<std::uint8_t, 6> general_constraint_indicator_flags{};
    std::uint64_t min_spatial_segmentation_idc = 0;
    bool nal_hrd_parameters_present_flag = false;
    bool vcl_hrd_parameters_present_flag = false;
};

/// The leading fields of a picture parameter set (ITU-T H.265 7.3.2.3).
struct PPS {
    /// Parses one NAL unit, with or without start code. Throws as `SPS` does.
    explicit PPS(std::span<const std::uint8_t> unit);

    std::uint64_t pic_parameter_set_id = 0;
    std::uint64_t seq_parameter_set_id = 0;
};

}  // namespace H265
