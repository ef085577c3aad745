#include "mp4/ConfigurationBoxes.h"

#include "codec/H265.h"
#include "codec/NALUnit.h"

namespace MP4 {
namespace {

/// An array of one parameter set, marked as not complete: the samples may carry further sets.
void AppendArray(Bytes& record, std::uint8_t byteNALType, const Bytes& parameterSet) {
    const auto unit = NVTUtility::RemoveStartCode(parameterSet);
    if (unit.empty()) throw Error(ErrorKind::InvalidData, "An H.265 parameter set is missing.");
    record.push_back(byteNALType);
    AppendNumber(record, 1, 2);
    Bytes bytes(unit.begin(), unit.end());
    FieldCoder(record).Sized(bytes);
}

}  // namespace

AVCConfigurationBox::AVCConfigurationBox(const Bytes& sps, const Bytes& pps) : MP4Box(TYPE) {
    if (sps.size() < kSpsLengthMin) throw Error(ErrorKind::InvalidArgument, "The SPS is shorter than 4 bytes.");
    AVCConfig = {.AVCProfileIndication = sps[1],
                 .profile_compatibility = sps[2],
                 .AVCLevelIndication = sps[3],
                 .listSPS = {sps},
                 .listPPS = {pps}};
}

void AVCConfigurationBox::Fields(FieldCoder& code) {
    AVCDecoderConfigurationRecord& record = AVCConfig;
    if (record.listSPS.size() > 0x1F)
        throw Error(
            ErrorKind::Other,
            "numOfSequenceParameterSets in AVCDecoderConfigurationRecord cannot be greater than 0x1F (i.e. 31)");
    if (record.listPPS.size() > 0xFF)
        throw Error(
            ErrorKind::Other,
            "numOfPictureParameterSets in AVCDecoderConfigurationRecord cannot be greater than 0xFF (i.e. 255)");

    // The bits above the length size and above the SPS count are reserved, and all ones.
    std::uint8_t byteLengthSize = 0xFC | record.lengthSizeMinusOne;
    code(record.configurationVersion, record.AVCProfileIndication, record.profile_compatibility,
         record.AVCLevelIndication, byteLengthSize);
    record.lengthSizeMinusOne = byteLengthSize & 0x03;
    if (code.AtEnd()) return;

    const auto codeUnit = [&](Bytes& unit) { code.Sized(unit); };
    auto byteCount = static_cast<std::uint8_t>(0xE0 | record.listSPS.size());
    code(byteCount);
    code.Entries(record.listSPS, byteCount & 0x1F, codeUnit);
    code.Table(byteCount, record.listPPS, codeUnit);
}

HEVCDecoderConfigurationRecord::HEVCDecoderConfigurationRecord(const Bytes& vps, const Bytes& sps, const Bytes& pps) {
    const H265::SPS parsed(sps);
    std::uint32_t general_profile_compatibility_flags = 0;
    for (const bool bFlag : parsed.general_profile_compatibility_flag)
        general_profile_compatibility_flags = general_profile_compatibility_flags << 1 | (bFlag ? 1 : 0);

    const auto put = [this](std::uint64_t uiValue, std::size_t uiWidth) { AppendNumber(listData, uiValue, uiWidth); };
    put(1, 1);  // configurationVersion
    put(parsed.general_profile_space << 6 | (parsed.general_tier_flag ? 0x20 : 0) | parsed.general_profile_idc, 1);
    put(general_profile_compatibility_flags, 4);
    AppendBytes(listData, parsed.general_constraint_indicator_flags);
    put(parsed.general_level_idc, 1);
    // Reserved bits, all ones, fill each of the next five fields.
    put(0xF000 | parsed.min_spatial_segmentation_idc, 2);
    put(0xFC, 1);  // parallelismType: not known
    put(0xFC | parsed.chroma_format_idc, 1);
    put(0xF8 | parsed.bit_depth_luma_minus8, 1);
    put(0xF8 | parsed.bit_depth_chroma_minus8, 1);
    put(0, 2);  // avgFrameRate: not known
    put(3, 1);  // nothing known of frame rate and temporal layers; lengthSizeMinusOne
    put(3, 1);  // numOfArrays
    AppendArray(listData, H265::NAL_VPS, vps);
    AppendArray(listData, H265::NAL_SPS, sps);
    AppendArray(listData, H265::NAL_PPS, pps);
}

}  // namespace MP4
