/*
 * Parses H.264 parameter sets field by field. No field carries its own position, so each must be
 * read in stream order, and each condition must match the syntax, or everything after it is
 * misread. The SPS constructor hands sections to the Read helpers, which store into the object
 * under construction and use fields stored earlier. Size() derives the picture size from those
 * fields, and ReadGeometry already calls it to refuse an impossible cropping.
 */
#include "codec/H264.h"

#include <algorithm>

#include "codec/SyntaxReader.h"

namespace H264 {
namespace {

/// The longest side that the highest level allows (Annex A.3.1), in macroblocks.
constexpr std::uint64_t kMaxMacroblocks = 1055;

// Both the constructor and Size() ask this, so they agree on whether chroma_format_idc was read or
// merely kept its initial value.
bool HasChromaFields(const SPS& sps) {
    return std::ranges::count(SPS::listSpecialGoud, sps.profile_idc) > 0;
}

/// Section 7.3.2.1.1.1. Returns whether the default list is to be used.
bool scaling_list(SyntaxReader& bits, std::span<std::int64_t> list) {
    bool bUseDefault = false;
    std::int64_t last = 8;
    std::int64_t next = 8;
    for (std::size_t j = 0; j < list.size(); ++j) {
        // After next becomes 0 no more deltas are in the stream, and the last value fills the rest
        // of the list. If the very first delta does this (-8, as 8 - 8 = 0), the default list is
        // meant, and the flag stays set because this block is not entered again.
        if (next != 0) {
            const std::int64_t delta = bits.se();
            SyntaxReader::Require(delta >= -128 && delta <= 127, "delta_scale");
            next = (last + delta + 256) % 256;
            bUseDefault = j == 0 && next == 0;
        }
        last = list[j] = next == 0 ? last : next;
    }
    return bUseDefault;
}

void ReadScalingMatrix(SyntaxReader& bits, SPS& sps) {
    // Six 4x4 lists come first, then two 8x8 lists, or six for 4:4:4. So i = 7 fills
    // ScalingList8x8[1].
    const std::size_t iCount = sps.chroma_format_idc == 3 ? 12 : 8;
    sps.ScalingList4x4.resize(iCount);
    sps.ScalingList8x8.resize(iCount);
    sps.UseDefaultScalingMatrix4x4Flag.resize(iCount);
    sps.UseDefaultScalingMatrix8x8Flag.resize(iCount);
    for (std::size_t i = 0; i < iCount; ++i) {
        // An absent list stays all zero, with its default flag false.
        if (!bits.boolean()) continue;  // seq_scaling_list_present_flag
        if (i < 6) {
            sps.UseDefaultScalingMatrix4x4Flag[i] = scaling_list(bits, sps.ScalingList4x4[i]);
        } else {
            sps.UseDefaultScalingMatrix8x8Flag[i - 6] = scaling_list(bits, sps.ScalingList8x8[i - 6]);
        }
    }
}

void ReadChromaFields(SyntaxReader& bits, SPS& sps) {
    // Must be read before ReadScalingMatrix, which takes its number of lists from it.
    sps.chroma_format_idc = bits.ueAtMost(3, "chroma_format_idc");
    if (sps.chroma_format_idc == 3) sps.separate_colour_plane_flag = bits.boolean();
    sps.bit_depth_luma_minus8 = bits.ueAtMost(6, "bit_depth_luma_minus8");
    sps.bit_depth_chroma_minus8 = bits.ueAtMost(6, "bit_depth_chroma_minus8");
    sps.qpprime_y_zero_transform_bypass_flag = bits.boolean();
    sps.seq_scaling_matrix_present_flag = bits.boolean();
    if (sps.seq_scaling_matrix_present_flag) ReadScalingMatrix(bits, sps);
}

void ReadPictureOrder(SyntaxReader& bits, SPS& sps) {
    // Type 2 has no further fields, so neither branch below runs for it.
    sps.pic_order_cnt_type = bits.ueAtMost(2, "pic_order_cnt_type");
    if (sps.pic_order_cnt_type == 0) {
        sps.log2_max_pic_order_cnt_lsb_minus4 = bits.ueAtMost(12, "log2_max_pic_order_cnt_lsb_minus4");
    } else if (sps.pic_order_cnt_type == 1) {
        sps.delta_pic_order_always_zero_fla = bits.boolean();
        sps.offset_for_non_ref_pic = bits.se();
        sps.offset_for_top_to_bottom_field = bits.se();
        // The limit also bounds the resize that follows.
        sps.num_ref_frames_in_pic_order_cnt_cycle = bits.ueAtMost(255, "num_ref_frames_in_pic_order_cnt_cycle");
        sps.offset_for_ref_frame.resize(sps.num_ref_frames_in_pic_order_cnt_cycle);
        for (std::int64_t& offset : sps.offset_for_ref_frame) offset = bits.se();
    }
}

void ReadGeometry(SyntaxReader& bits, SPS& sps) {
    // These limits, with those on the crop offsets, keep the products in Size() well within int.
    sps.pic_width_in_mbs_minus1 = bits.ueAtMost(kMaxMacroblocks - 1, "pic_width_in_mbs_minus1");
    sps.pic_height_in_map_units_minus1 = bits.ueAtMost(kMaxMacroblocks - 1, "pic_height_in_map_units_minus1");
    sps.frame_mbs_only_flag = bits.boolean();
    if (!sps.frame_mbs_only_flag) sps.mb_adaptive_frame_field_flag = bits.boolean();
    sps.direct_8x8_inference_flag = bits.boolean();
    sps.frame_cropping_flag = bits.boolean();
    if (sps.frame_cropping_flag) {
        for (std::uint64_t* offset : {&sps.frame_crop_left_offset, &sps.frame_crop_right_offset,
                                      &sps.frame_crop_top_offset, &sps.frame_crop_bottom_offset}) {
            *offset = bits.ueAtMost(16 * kMaxMacroblocks, "A frame crop offset");
        }
    }
    // Size() needs everything read above, frame_mbs_only_flag included. Cropping that leaves
    // nothing is refused here, so a constructed SPS has a positive size.
    const PictureSize size = sps.Size();
    SyntaxReader::Require(size.iWidth > 0 && size.iHeight > 0, "The cropped picture size");
}

}  // namespace

SPS::SPS(std::span<const std::uint8_t> unit) {
    SyntaxReader bits(unit);
    // Together with the type these are seven of the header's eight bits, the same seven that PPS
    // skips.
    nal_ref_idc = bits.b(2);
    nal_unit_type = bits.b(5);
    profile_idc = bits.b(8);
    constraint_set0_flag = bits.boolean();
    constraint_set1_flag = bits.boolean();
    constraint_set2_flag = bits.boolean();
    // Fills up the byte begun by the three flags, so that level_idc starts at the next one.
    bits.u(5);
    level_idc = bits.b(8);
    seq_parameter_set_id = bits.ueAtMost(31, "seq_parameter_set_id");
    if (HasChromaFields(*this)) ReadChromaFields(bits, *this);
    log2_max_frame_num_minus4 = bits.ueAtMost(12, "log2_max_frame_num_minus4");
    ReadPictureOrder(bits, *this);
    num_ref_frames = bits.ueAtMost(16, "num_ref_frames");
    gaps_in_frame_num_value_allowed_flag = bits.boolean();
    ReadGeometry(bits, *this);
    vui_parameters_present_flag = bits.boolean();
}

PictureSize SPS::Size() const {
    // Crop offsets count chroma samples, and lines of a field when the picture may be interlaced (section 7.4.2.1.1).
    const std::uint64_t chroma = HasChromaFields(*this) ? chroma_format_idc : 1;
    // Without frame_mbs_only_flag a map unit covers two macroblock rows of the frame, so both the
    // height and the vertical crop unit double.
    const int iFields = frame_mbs_only_flag ? 1 : 2;
    const int iCropUnitX = chroma == 1 || chroma == 2 ? 2 : 1;
    const int iCropUnitY = (chroma == 1 ? 2 : 1) * iFields;
    // For 1080 lines in 4:2:0, 68 map units of frames give 1088, less 2 * 4 for a bottom offset of
    // 4. With fields, 34 units give 32 * 34 = 1088, less 4 * 2 for an offset of 2.
    return {16 * static_cast<int>(pic_width_in_mbs_minus1 + 1) -
                iCropUnitX * static_cast<int>(frame_crop_left_offset + frame_crop_right_offset),
            16 * iFields * static_cast<int>(pic_height_in_map_units_minus1 + 1) -
                iCropUnitY * static_cast<int>(frame_crop_top_offset + frame_crop_bottom_offset)};
}

PPS::PPS(std::span<const std::uint8_t> unit) {
    SyntaxReader bits(unit);
    bits.u(7);  // the rest of the NAL unit header
    pic_parameter_set_id = bits.ueAtMost(255, "pic_parameter_set_id");
    seq_parameter_set_id = bits.ueAtMost(31, "seq_parameter_set_id");
    entropy_coding_mode_flag = bits.boolean();
    pic_order_present_flag = bits.boolean();
    // Reading stops here; the slice group details and what follows them are left unread.
    num_slice_groups_minus1 = bits.ueAtMost(7, "num_slice_groups_minus1");
}

}  // namespace H264
