#include "codec/H265.h"

#include <algorithm>
#include <vector>

#include "codec/NALUnit.h"
#include "codec/SyntaxReader.h"
#include "platform/Error.h"

namespace H265 {
namespace {

/// The longest side that the highest level allows (Annex A.4.1), in luma samples.
constexpr std::uint64_t kMaxSide = 16888;
/// The most pictures that a decoder must hold (Annex A.4.2).
constexpr std::uint64_t kMaxPictures = 16;

/// Walks the syntax of an SPS, one member for each of the standard's tables, and keeps what `SPS` holds.
class SPSParser {
public:
    SPSParser(std::span<const std::uint8_t> unit, SPS& sps) : _bs(unit), _sps(sps) {}

    /// Section 7.3.1.2.
    void nal_unit_header() {
        _sps.nal_unit_type = _bs.b(6);
        _bs.u(6);  // nuh_layer_id
        _sps.nuh_temporal_id_plus1 = _bs.b(3);
    }

    /// Section 7.3.2.2, without the extensions.
    void seq_parameter_set_rbsp() {
        _bs.u(4);  // sps_video_parameter_set_id
        const int iMaxSubLayer = _sps.sps_max_sub_layers_minus1 = _bs.b(3);
        SyntaxReader::Require(iMaxSubLayer <= 6, "sps_max_sub_layers_minus1");
        _sps.sps_temporal_id_nesting_flag = _bs.boolean();
        profile_tier_level(iMaxSubLayer);
        _bs.ueAtMost(15, "sps_seq_parameter_set_id");
        ReadPictureFormat();
        const int iOrderCountBits = static_cast<int>(_bs.ueAtMost(12, "log2_max_pic_order_cnt_lsb_minus4")) + 4;
        const bool bOrderingPerSubLayer = _bs.boolean();
        _bs.SkipCodes(3 * (bOrderingPerSubLayer ? iMaxSubLayer + 1 : 1));
        _bs.SkipCodes(6);     // coding and transform block sizes and depths
        if (_bs.boolean()) {  // scaling_list_enabled_flag
            if (_bs.boolean()) scaling_list_data();
        }
        _bs.u(2);             // amp_enabled_flag, sample_adaptive_offset_enabled_flag
        if (_bs.boolean()) {  // pcm_enabled_flag
            _bs.u(4 + 4);
            _bs.SkipCodes(2);
            _bs.u(1);
        }
        const std::uint64_t iSets = _bs.ueAtMost(64, "num_short_term_ref_pic_sets");
        std::vector<int> previous;
        for (std::uint64_t i = 0; i < iSets; ++i) previous = st_ref_pic_set(i, previous);
        if (_bs.boolean()) {  // long_term_ref_pics_present_flag
            for (auto i = _bs.ueAtMost(32, "num_long_term_ref_pics_sps"); i > 0; --i) _bs.u(iOrderCountBits + 1);
        }
        _bs.u(2);  // sps_temporal_mvp_enabled_flag, strong_intra_smoothing_enabled_flag
        if (_bs.boolean()) vui_parameters();
    }

private:
    void ReadPictureFormat() {
        const std::uint64_t chroma = _sps.chroma_format_idc = _bs.ueAtMost(3, "chroma_format_idc");
        if (chroma == 3) _bs.u(1);  // separate_colour_plane_flag
        _sps.pic_width_in_luma_samples = _bs.ueAtMost(kMaxSide, "pic_width_in_luma_samples");
        _sps.pic_height_in_luma_samples = _bs.ueAtMost(kMaxSide, "pic_height_in_luma_samples");
        if (_bs.boolean()) {  // conformance_window_flag
            for (std::uint64_t* offset : {&_sps.conf_win_left_offset, &_sps.conf_win_right_offset,
                                          &_sps.conf_win_top_offset, &_sps.conf_win_bottom_offset}) {
                *offset = _bs.ueAtMost(kMaxSide, "A conformance window offset");
            }
        }
        const PictureSize size = _sps.Size();
        SyntaxReader::Require(size.iWidth > 0 && size.iHeight > 0, "The cropped picture size");
        _sps.bit_depth_luma_minus8 = _bs.ueAtMost(8, "bit_depth_luma_minus8");
        _sps.bit_depth_chroma_minus8 = _bs.ueAtMost(8, "bit_depth_chroma_minus8");
    }

    /// Section 7.3.3, with the profile present. The constraint flags take 48 bits whatever the profile.
    void profile_tier_level(int iMaxSubLayer) {
        _sps.general_profile_space = _bs.b(2);
        _sps.general_tier_flag = _bs.boolean();
        _sps.general_profile_idc = _bs.b(5);
        for (bool& bCompatible : _sps.general_profile_compatibility_flag) bCompatible = _bs.boolean();
        for (std::uint8_t& flags : _sps.general_constraint_indicator_flags) flags = _bs.b(8);
        _sps.general_level_idc = _bs.b(8);
        if (iMaxSubLayer == 0) return;

        int iSubLayerBits = 0;
        for (int i = 0; i < iMaxSubLayer; ++i) {
            if (_bs.boolean()) iSubLayerBits += 8 + 32 + 48;  // sub_layer_profile_present_flag
            if (_bs.boolean()) iSubLayerBits += 8;            // sub_layer_level_present_flag
        }
        _bs.u(2 * (8 - iMaxSubLayer));
        _bs.u(iSubLayerBits);
    }

    /// Section 7.3.4.
    void scaling_list_data() {
        for (int iSize = 0; iSize < 4; ++iSize) {
            for (int iMatrix = 0; iMatrix < 6; iMatrix += iSize == 3 ? 3 : 1) {
                if (!_bs.boolean()) {  // scaling_list_pred_mode_flag
                    _bs.SkipCodes(1);
                    continue;
                }
                const int iDCCodes = iSize > 1 ? 1 : 0;
                _bs.SkipCodes(iDCCodes + std::min(64, 1 << (4 + 2 * iSize)));
            }
        }
    }

    /// Section 7.3.7. Gives the distances of the set's pictures in the order in which the next set refers to them:
    /// those before the current picture, then those after it, each nearest first. In an SPS a set can only be predicted
    /// from the one before it.
    std::vector<int> st_ref_pic_set(std::uint64_t iSet, std::vector<int> previous) {
        std::vector<int> distances;
        if (iSet > 0 && _bs.boolean()) {  // inter_ref_pic_set_prediction_flag
            const int iSign = _bs.boolean() ? -1 : 1;
            const int iShift = iSign * ReadDistance();
            previous.push_back(0);
            for (const int iDistance : previous) {
                const bool bUsed = _bs.boolean() || _bs.boolean();  // used_by_curr_pic_flag, else use_delta_flag
                if (bUsed && iDistance + iShift != 0) distances.push_back(iDistance + iShift);
            }
            std::ranges::sort(distances, {},
                              [](int iDistance) { return std::pair(iDistance > 0, std::abs(iDistance)); });
        } else {
            const std::uint64_t iBefore = _bs.ueAtMost(kMaxPictures, "num_negative_pics");
            const std::uint64_t iAfter = _bs.ueAtMost(kMaxPictures, "num_positive_pics");
            for (const auto& [iCount, iSign] : {std::pair(iBefore, -1), std::pair(iAfter, 1)}) {
                int iDistance = 0;
                for (std::uint64_t i = 0; i < iCount; ++i) {
                    distances.push_back(iDistance += iSign * ReadDistance());
                    _bs.u(1);  // used_by_curr_pic_flag
                }
            }
        }
        SyntaxReader::Require(distances.size() <= kMaxPictures, "The size of a reference picture set");
        return distances;
    }

    int ReadDistance() { return static_cast<int>(_bs.ueAtMost(32767, "A reference picture's distance")) + 1; }

    /// Annex E.2.1.
    void vui_parameters() {
        if (_bs.boolean() && _bs.b(8) == SPS::EXTENDED_SAR) _bs.u(16 + 16);
        if (_bs.boolean()) _bs.u(1);  // overscan
        if (_bs.boolean()) {          // video signal type
            _bs.u(3 + 1);
            if (_bs.boolean()) _bs.u(3 * 8);
        }
        if (_bs.boolean()) _bs.SkipCodes(2);  // chroma location
        _bs.u(3);                             // neutral chroma, field sequence, frame-field information
        if (_bs.boolean()) _bs.SkipCodes(4);  // default display window
        if (_bs.boolean()) {                  // timing
            _bs.u(32 + 32);
            if (_bs.boolean()) _bs.SkipCodes(1);
            if (_bs.boolean()) hrd_parameters(_sps.sps_max_sub_layers_minus1);
        }
        if (_bs.boolean()) {  // bitstream restriction
            _bs.u(3);
            _sps.min_spatial_segmentation_idc = _bs.ueAtMost(4095, "min_spatial_segmentation_idc");
            _bs.SkipCodes(4);
        }
    }

    /// Annex E.2.2, with the common information present.
    void hrd_parameters(int iMaxSubLayer) {
        const bool bNAL = _sps.nal_hrd_parameters_present_flag = _bs.boolean();
        const bool bVCL = _sps.vcl_hrd_parameters_present_flag = _bs.boolean();
        bool bSubPictures = false;
        if (bNAL || bVCL) {
            bSubPictures = _bs.boolean();
            if (bSubPictures) _bs.u(8 + 5 + 1 + 5);
            _bs.u(4 + 4);
            if (bSubPictures) _bs.u(4);
            _bs.u(5 + 5 + 5);
        }
        for (int i = 0; i <= iMaxSubLayer; ++i) {
            const bool bFixedRate = _bs.boolean() || _bs.boolean();  // in general, else within the sequence
            if (bFixedRate) _bs.SkipCodes(1);
            const bool bLowDelay = !bFixedRate && _bs.boolean();
            const std::uint64_t iLastCPB = bLowDelay ? 0 : _bs.ueAtMost(31, "cpb_cnt_minus1");
            if (bNAL) sub_layer_hrd_parameters(iLastCPB, bSubPictures);
            if (bVCL) sub_layer_hrd_parameters(iLastCPB, bSubPictures);
        }
    }

    /// Annex E.2.3.
    void sub_layer_hrd_parameters(std::uint64_t iLastCPB, bool bSubPictures) {
        for (std::uint64_t i = 0; i <= iLastCPB; ++i) {
            _bs.SkipCodes(bSubPictures ? 4 : 2);
            _bs.u(1);  // cbr_flag
        }
    }

    SyntaxReader _bs;
    SPS& _sps;
};

}  // namespace

PictureSize SPS::Size() const {
    // The offsets count chroma samples (section 7.4.3.2.1): SubWidthC and SubHeightC of table 6-1.
    const std::uint64_t uiUnitX = chroma_format_idc == 1 || chroma_format_idc == 2 ? 2 : 1;
    const std::uint64_t uiUnitY = chroma_format_idc == 1 ? 2 : 1;
    const std::uint64_t uiCutX = uiUnitX * (conf_win_left_offset + conf_win_right_offset);
    const std::uint64_t uiCutY = uiUnitY * (conf_win_top_offset + conf_win_bottom_offset);
    const auto remaining = [](std::uint64_t uiCoded, std::uint64_t uiCut) {
        return uiCut < uiCoded ? static_cast<int>(uiCoded - uiCut) : 0;
    };
    return {remaining(pic_width_in_luma_samples, uiCutX), remaining(pic_height_in_luma_samples, uiCutY)};
}

SPS::SPS(std::span<const std::uint8_t> unit) {
    SPSParser parser(unit, *this);
    parser.nal_unit_header();
    if (nal_unit_type != NAL_SPS) throw Error(ErrorKind::InvalidData, "Non SPS NAL for SPS processing");
    parser.seq_parameter_set_rbsp();
}

PPS::PPS(std::span<const std::uint8_t> unit) {
    SyntaxReader bits(unit);
    bits.u(15);  // the rest of the NAL unit header
    pic_parameter_set_id = bits.ueAtMost(63, "pps_pic_parameter_set_id");
    seq_parameter_set_id = bits.ueAtMost(15, "pps_seq_parameter_set_id");
}

}  // namespace H265
