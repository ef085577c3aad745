#pragma once

#include <array>

#include "codec/BitStream.h"
#include "codec/SliceData.h"
#include "codec/VideoEncoding.h"

namespace H264 {
/// What precedes each NAL unit in Annex B form, in H.265 too.
inline constexpr std::array<std::uint8_t, 4> START_CODE{0, 0, 0, 1};

inline constexpr std::uint8_t NAL_IDR = 5;
inline constexpr std::uint8_t NAL_SPS = 7;
inline constexpr std::uint8_t NAL_PPS = 8;
}  // namespace H264

namespace H265 {
inline constexpr std::uint8_t NAL_RASL_N = 8;
inline constexpr std::uint8_t NAL_RASL_R = 9;
inline constexpr std::uint8_t NAL_BLA_W_LP = 16;
inline constexpr std::uint8_t NAL_IDR_W_RADL = 19;
inline constexpr std::uint8_t NAL_IDR_N_LP = 20;
inline constexpr std::uint8_t NAL_CRA = 21;
inline constexpr std::uint8_t NAL_IRAP_LAST = 23;  ///< 22 and 23 are reserved for more of them
inline constexpr std::uint8_t NAL_VPS = 32;
inline constexpr std::uint8_t NAL_SPS = 33;
inline constexpr std::uint8_t NAL_PPS = 34;
inline constexpr std::uint8_t NAL_PREFIX_SEI = 39;
inline constexpr std::uint8_t NAL_SUFFIX_SEI = 40;
}  // namespace H265

/// The NAL unit type in the first byte of a unit's header.
constexpr std::uint8_t NALType(VideoEncoding encoding, std::uint8_t byteHeader) {
    return encoding == VideoEncoding::H265 ? (byteHeader >> 1) & 0x3F : byteHeader & 0x1F;
}

/// Whether units of this type hold picture data.
constexpr bool IsSlice(VideoEncoding encoding, std::uint8_t byteNALType) {
    return encoding == VideoEncoding::H265 ? byteNALType < H265::NAL_VPS
                                           : byteNALType >= 1 && byteNALType <= H264::NAL_IDR;
}

/// Whether units of this type belong to a key frame, one from which decoding can begin: in H.265 every intra random
/// access point (BLA, IDR and CRA pictures), not IDR pictures alone.
constexpr bool IsKeyPicture(VideoEncoding encoding, std::uint8_t byteNALType) {
    return encoding == VideoEncoding::H265 ? byteNALType >= H265::NAL_BLA_W_LP && byteNALType <= H265::NAL_IRAP_LAST
                                           : byteNALType == H264::NAL_IDR;
}

/// Whether units of this type belong to a picture that cannot be decoded when the key frame before it begins the
/// stream: the leading pictures of a CRA or BLA picture that refer to pictures before it.
constexpr bool IsSkippedAtStart(VideoEncoding encoding, std::uint8_t byteNALType) {
    return encoding == VideoEncoding::H265 && (byteNALType == H265::NAL_RASL_N || byteNALType == H265::NAL_RASL_R);
}

/// Whether units of this type belong to a picture that is shown before the key frame that it follows.
constexpr bool IsLeadingPicture(VideoEncoding encoding, std::uint8_t byteNALType) {
    return encoding == VideoEncoding::H265 && byteNALType >= 6 && byteNALType <= H265::NAL_RASL_R;
}

/// The NAL units in `bytes`, without their three- or four-byte start codes. Bytes before the first start code count as
/// a unit; empty units are left out.
std::vector<std::span<const std::uint8_t>> SplitNALUnits(std::span<const std::uint8_t> bytes);

/// A sample piece holding the start code and a copy of the unit.
DataPacket MakeNALPiece(std::span<const std::uint8_t> unit);

/// A sample of one NAL unit, which is given without start code and is not empty. The time is on the 90 kHz clock.
SliceDataVideo CreateSliceDataVideo(VideoEncoding encoding, std::span<const std::uint8_t> unit,
                                    std::uint64_t ulStreamTime = 0);

namespace NVTUtility {
/// The unit without a leading 00 00 00 01. Four bytes or fewer, and a three-byte start code, stay as they are.
[[nodiscard]] std::span<const std::uint8_t> RemoveStartCode(std::span<const std::uint8_t> listNALData);
}  // namespace NVTUtility

namespace H265Utility {
/// A reader over a NAL unit of either codec, without its start code and its emulation-prevention bytes.
BitStream createBitStream(std::span<const std::uint8_t> unit);
}  // namespace H265Utility

/// The two-byte header of an H.265 NAL unit.
struct NALUnitHeader {
    /// Never throws: too few bytes are logged, and the fields that they do not reach stay 0.
    explicit NALUnitHeader(std::span<const std::uint8_t> abHeader);

    bool forbidden_zero_bit = false;
    std::uint8_t nal_unit_type = 0;
    std::uint8_t nuh_layer_id = 0;
    std::uint8_t nuh_temporal_id_plus1 = 0;
};

/// The beginning of an H.265 slice segment, which tells where one picture ends and the next begins.
struct VCLNAL {
    /// Reads a unit with or without start code. Throws when it is too short or its forbidden bit is set.
    explicit VCLNAL(std::span<const std::uint8_t> unit);

    std::uint8_t nal_unit_type = 0;
    std::uint8_t nuh_layer_id = 0;
    std::uint8_t nuh_temporal_id_plus1 = 0;
    bool first_slice_segment_in_pic_flag = false;
};
