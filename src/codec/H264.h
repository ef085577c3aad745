#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/VideoEncoding.h"

namespace H264 {

/// A sequence parameter set (ITU-T H.264 7.3.2.1.1), up to the video usability information.
struct SPS {
    /// Parses one NAL unit, with or without start code. Throws when it is cut short or holds a value that the
    /// standard does not allow.
    explicit SPS(std::span<const std::uint8_t> unit);

    /// The profiles whose SPS carries the chroma and bit-depth fields.
    static constexpr std::array<std::uint8_t, 9> listSpecialGoud{100, 110, 122, 244, 44, 83, 86, 118, 128};

    /// The displayed size: the coded size less the cropping.
    PictureSize Size() const;

    std::uint8_t nal_ref_idc = 0;
    std::uint8_t profile_idc = 0;
    std::uint8_t nal_unit_type = 0;
    bool constraint_set0_flag = false;
    bool constraint_set1_flag = false;
    bool constraint_set2_flag = false;
    std::uint8_t level_idc = 0;
    std::uint64_t seq_parameter_set_id = 0;
    std::uint64_t log2_max_frame_num_minus4 = 0;
    std::uint64_t pic_order_cnt_type = 0;
    std::uint64_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    bool delta_pic_order_always_zero_fla = false;
    std::int64_t offset_for_non_ref_pic = 0;
    std::int64_t offset_for_top_to_bottom_field = 0;
    std::uint64_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    std::vector<std::int64_t> offset_for_ref_frame;
    std::uint64_t num_ref_frames = 0;
    bool gaps_in_frame_num_value_allowed_flag = false;
    std::uint64_t pic_width_in_mbs_minus1 = 0;
    std::uint64_t pic_height_in_map_units_minus1 = 0;
    bool frame_mbs_only_flag = false;
    bool mb_adaptive_frame_field_flag = false;
    bool direct_8x8_inference_flag = false;
    bool frame_cropping_flag = false;
    std::uint64_t frame_crop_left_offset = 0;
    std::uint64_t frame_crop_right_offset = 0;
    std::uint64_t frame_crop_top_offset = 0;
    std::uint64_t frame_crop_bottom_offset = 0;
    bool vui_parameters_present_flag = false;
    std::vector<std::array<std::int64_t, 16>> ScalingList4x4;
    std::vector<std::array<std::int64_t, 64>> ScalingList8x8;
    std::vector<bool> UseDefaultScalingMatrix4x4Flag;
    std::vector<bool> UseDefaultScalingMatrix8x8Flag;
    /// Stays 0 for the profiles outside `listSpecialGoud`, which are all 4:2:0.
    std::uint64_t chroma_format_idc = 0;
    bool separate_colour_plane_flag = false;
    std::uint64_t bit_depth_luma_minus8 = 0;
    std::uint64_t bit_depth_chroma_minus8 = 0;
    bool qpprime_y_zero_transform_bypass_flag = false;
    bool seq_scaling_matrix_present_flag = false;
};

/// The leading fields of a picture parameter set (ITU-T H.264 7.3.2.2).
struct PPS {
    /// Parses one NAL unit, with or without start code. Throws as `SPS` does.
    explicit PPS(std::span<const std::uint8_t> unit);

    std::uint64_t pic_parameter_set_id = 0;
    std::uint64_t seq_parameter_set_id = 0;
    bool entropy_coding_mode_flag = false;
    bool pic_order_present_flag = false;
    std::uint64_t num_slice_groups_minus1 = 0;
};

}  // namespace H264
