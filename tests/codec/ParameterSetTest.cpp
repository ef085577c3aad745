/*
 * Reads H.264 and H.265 parameter sets, some made by real encoders and some put together bit by
 * bit. `UnitWriter` produces the second kind, with the stop bit and escape bytes that a real unit
 * has, so the readers go through the same steps for both. Since the fields follow each other
 * without any marks, a right value near the end of a unit shows that everything before it was read
 * with the right length.
 */
#include <bit>

#include <gmock/gmock.h>

#include "codec/H264.h"
#include "codec/H265.h"
#include "codec/ParameterSets.h"
#include "platform/Error.h"
#include "support/Hex.h"

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Made by x264 and x265.
constexpr char kHigh1080[] = "67640028acd940780227e5c044000003000400000300c83c60c658";
// Three escape bytes lie before the level, so the profile fields come out right only after these
// are removed.
constexpr char kMain1080[] = "420101016000000300900000030000030078a003c0801107cb965654a4c2f0168080000003008000000c84";

/// Writes the units that no encoder at hand produces.
class UnitWriter {
public:
    // Appends the lowest `iBits` bits of the value, highest first: `u(4, 0b1100)` adds 1, 1, 0, 0.
    // A count of 0 adds nothing, and it may not exceed 64, the width of the value.
    UnitWriter& u(int iBits, std::uint64_t value) {
        while (iBits-- > 0) _bits.push_back(value >> iBits & 1);
        return *this;
    }
    // Appends Exp-Golomb codes: value + 1 in binary, with one zero in front for each digit after
    // the first. For 4 that is 5 or 101, three digits, written in 2 * 3 - 1 = 5 bits as 00101.
    UnitWriter& ue(std::initializer_list<std::uint64_t> values) {
        for (const std::uint64_t value : values) u(2 * std::bit_width(value + 1) - 1, value + 1);
        return *this;
    }
    // Closes the unit and turns it into bytes. It adds to the bits already held, so it is to be
    // called once for each writer.
    std::vector<std::uint8_t> Finish() {
        // The stop bit goes in before the size is taken for the padding, as the first call is
        // complete before the arguments of the second are worked out. With 13 bits then held, -13
        // modulo 8 gives the 3 zeros that are needed.
        u(1, 1).u(-_bits.size() % 8, 0);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < _bits.size(); i += 8) {
            std::uint8_t byte = 0;
            for (std::size_t j = 0; j < 8; ++j) byte = byte << 1 | _bits[i + j];
            // After two zero bytes, a byte of 0 to 3 would look like a start code or an escape, so
            // a 3 goes in between: 00 00 01 becomes 00 00 03 01.
            if (byte <= 3 && bytes.size() >= 2 && !bytes.end()[-1] && !bytes.end()[-2]) bytes.push_back(3);
            bytes.push_back(byte);
        }
        return bytes;
    }

private:
    std::vector<bool> _bits;
};

// Header, profile 66, no constraints and level 31, then the set's id and the length of the frame
// number. The next field to write is the picture order count type.
UnitWriter BaselineStart() {
    return UnitWriter().u(32, 0x6742001F).ue({0, 0});
}

}  // namespace

TEST(ParameterSets, GiveThePictureSizeOfRealEncoders) {
    const struct {
        VideoEncoding encoding;
        std::string sSPS;
        PictureSize size;
    } cases[]{
        {VideoEncoding::H264, "6742c01fd9005005bb011000000300100000030320f1832480", {1280, 720}},
        {VideoEncoding::H264, kHigh1080, {1920, 1080}},
        {VideoEncoding::H264, std::string("00000001") + kHigh1080, {1920, 1080}},
        {VideoEncoding::H264, "67f4001e919b281485fc7c4e0220000003002000000641e2c5b2c0", {642, 360}},  // 4:4:4
        {VideoEncoding::H264, "67640028acd94078044fde0220000003002000000643e2c5b2c0", {1920, 1080}},  // interlaced
        {VideoEncoding::H265, kMain1080, {1920, 1080}},
        // The conformance window counts chroma samples: two luma columns in 4:2:0 and 4:2:2, two rows in 4:2:0 only.
        {VideoEncoding::H265,
         "420101016000000300900000030000030078a002ac80301d565959a4932bc05a020000030002000003000210",
         {1366, 766}},  // 4:2:0, coded 1368x768
        {VideoEncoding::H265,
         "4201010408000003009d08000003000078b002ac80301d565959a4932bc05a020000030002000003000210",
         {1366, 767}},  // 4:2:2, coded 1368x768
        {VideoEncoding::H265,
         "4201010408000003009e08000003000078900078900220e22232cacd24995e02d0100000030010000003001080",
         {1921, 1081}},  // 4:4:4, coded 1928x1088
        {VideoEncoding::H265,
         "4201010408000003009fc800000300005dc00a1200b473d65959a4932bc05b020000030002000003000210",
         {1282, 719}},  // monochrome, coded 1288x720
    };
    for (const auto& [encoding, sSPS, size] : cases) {
        // The outer parentheses keep the commas within the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((ParameterSets{.encoding = encoding, .sPS = FromHex(sSPS)}.GetPictureSize()), size) << sSPS;
    }
    EXPECT_THROW(ParameterSets().GetPictureSize(), Error);
}

TEST(H264SPS, ReadsPastEmulationPreventionBeforeTheSize) {
    // The large first offset has 30 zeros on both sides of its 1, which forces an escape byte in
    // front of the size. Codes 1 and 2 are the offsets 1 and -1, and 79 and 44 give (79 + 1) * 16
    // by (44 + 1) * 16 pixels.
    const auto unit =
        BaselineStart().ue({1}).u(1, 0).ue({(1u << 30) - 1, 0, 2, 1, 2, 1}).u(1, 0).ue({79, 44}).u(4, 0b1100).Finish();
    ASSERT_THAT(ToHex(unit), HasSubstr("000003"));
    const H264::SPS sps(unit);
    EXPECT_THAT(sps.offset_for_ref_frame, testing::ElementsAre(1, -1));
    EXPECT_EQ(sps.Size(), (PictureSize{1280, 720}));
}

TEST(H264SPS, ReadsScalingLists) {
    UnitWriter writer;
    // Profile 100 is one that carries chroma and scaling fields. The final 01 says that lossless
    // bypass is off and scaling lists follow.
    writer.u(32, 0x67640028).ue({0, 1, 0, 0}).u(2, 0b01);
    // Code 3 is +2 and code 20 is -10. The second brings the next value from 10 to 0, which ends
    // the list and repeats 10 in the rest.
    writer.u(1, 1).ue({3, 20});       // list 0: 8 + 2, and that to the end
    // The six bits are five absent lists and one present. Code 16 is -8, so the very first value
    // becomes 0, and that selects the default matrix.
    writer.u(6, 1).ue({16}).u(1, 0);  // list 6: the default
    const H264::SPS sps(writer.ue({0, 2, 1}).u(1, 0).ue({39, 29}).u(4, 0b1100).Finish());
    EXPECT_THAT(sps.ScalingList4x4[0], testing::Each(10));
    EXPECT_TRUE(sps.UseDefaultScalingMatrix8x8Flag[0]);
    EXPECT_EQ(sps.Size(), (PictureSize{640, 480}));
}

TEST(H264SPS, RefusesValuesOutOfRange) {
    // The sizes fail for different reasons. A width code of 2^28 gives (2^28 + 1) * 16 pixels,
    // more than 32 bits hold. In the last case the picture is 16 pixels wide, and cropping 4 + 4
    // units of two pixels leaves nothing.
    const std::pair<std::vector<std::uint8_t>, const char*> cases[]{
        {FromHex("e742001f"), "forbidden_zero_bit is not set to zero"},
        {FromHex("67640028ac"), "ended"},
        {BaselineStart().ue({1}).u(1, 0).ue({0, 0, 2'000'000'000}).Finish(), "num_ref_frames_in_pic_order_cnt_cycle"},
        {BaselineStart().ue({2, 1}).u(1, 0).ue({1 << 28, 44}).u(4, 0b1100).Finish(), "pic_width"},
        {BaselineStart().ue({2, 1}).u(1, 0).ue({0, 0}).u(3, 0b111).ue({4, 4, 0, 0}).u(1, 0).Finish(), "cropped"},
    };
    for (const auto& [unit, sText] : cases)
        EXPECT_THAT([&] { H264::SPS{unit}; }, ThrowsMessage<Error>(HasSubstr(sText)));
}

TEST(H265SPS, GivesWhatTheConfigurationRecordNeeds) {
    const H265::SPS sps(FromHex(kMain1080));
    EXPECT_EQ(sps.ProfileID(), 1);
    EXPECT_EQ(sps.general_level_idc, 120);
    EXPECT_EQ(sps.chroma_format_idc, 1u);
    EXPECT_TRUE(sps.general_profile_compatibility_flag[2]);
    EXPECT_EQ(ToHex(sps.general_constraint_indicator_flags), "900000000000");
    // The header 4401 is that of a picture parameter set, type 34, and is refused before its
    // content is read.
    EXPECT_THAT([] { H265::SPS(FromHex("4401c073c189")); }, ThrowsMessage<Error>("Non SPS NAL for SPS processing"));
}

TEST(H265SPS, ReachesTheEndThroughEveryOptionalTable) {
    UnitWriter writer;
    // The 1 in three bits announces one sub-layer below the highest, which is why the tables
    // further down come twice.
    writer.u(16, 0x4201).u(4, 0).u(3, 1).u(1, 1).u(8, 1).u(32, 0x60000000).u(48, 0).u(8, 93);
    // Two flags for the sub-layer, 14 filler bits for the seven unused places, then 88 bits of
    // profile and 8 of level.
    writer.u(2, 0b11).u(14, 0).u(44, 5).u(44, 5).u(8, 90);  // a sub-layer with profile and level
    // Sizes are in pixels here, not in blocks. The 4 in the second group makes the low part of the
    // picture order count 4 + 4 = 8 bits long, which the long-term picture below relies on.
    writer.ue({0, 1, 640, 480}).u(1, 0).ue({2, 2, 4}).u(1, 1).ue({1, 0, 0, 1, 0, 0}).ue({0, 3, 0, 3, 0, 0});
    writer.u(2, 0b11).u(1, 1).u(16, 0xFFFF);  // scaling lists: the first is spelt out, 18 are copied, the last has a DC
    for (int i = 0; i < 18; ++i) writer.u(1, 0).ue({0});
    writer.u(1, 1).ue({4}).u(64, ~0ull);
    writer.u(3, 1).u(8, 0x77).ue({0, 1}).u(1, 0);                // PCM
    writer.ue({3}).ue({2, 0, 0}).u(1, 1).ue({0}).u(1, 1);        // {-1, -2}
    // There is one flag group for each picture of the set before and one for that set itself. -1 +
    // 1 is 0 and drops out, -2 + 1 gives -1, and the group 01 adds the shift itself, +1.
    writer.u(2, 0b10).ue({0}).u(4, 0b1'1'01);                    // shifted by +1: {-1, +1}, as 0 is no reference
    writer.u(2, 0b11).ue({1}).u(4, 0b1'00'1);                    // so three flags follow, not four
    writer.u(1, 1).ue({1}).u(8 + 1, 7).u(3, 1);                  // a long-term picture; VUI follows
    writer.u(1, 1).u(8, 255).u(32, 0x00050007).u(7, 0).u(1, 1);  // aspect ratio; timing follows
    writer.u(32, 1).u(32, 25).u(2, 0b01).u(3, 0b100).u(8 + 15, 0x1234);
    writer.u(1, 1).ue({0, 1}).ue({9, 9}).u(1, 0).ue({9, 9}).u(1, 0);  // fixed rate, two buffers
    // The low delay flag means that no buffer count is written, so a single buffer follows instead
    // of two.
    writer.u(3, 0b001).ue({9, 9}).u(1, 0);                            // low delay
    const H265::SPS sps(writer.u(4, 0b1000).ue({77, 2, 1, 15, 15}).Finish());
    EXPECT_EQ(sps.Size(), (PictureSize{640, 480}));
    EXPECT_EQ(sps.bit_depth_luma_minus8, 2u);
    EXPECT_TRUE(sps.nal_hrd_parameters_present_flag);
    // This field lies behind all the tables, so a single bit too many or too few in one of them
    // would change it.
    EXPECT_EQ(sps.min_spatial_segmentation_idc, 77u);
}

TEST(PPS, GivesItsLeadingFields) {
    // After the header byte, 0xeb begins with 111: two ids of 0 in one bit each, then the flag.
    // 0xcb begins with 110.
    EXPECT_TRUE(H264::PPS(FromHex("68ebe3cb22c0")).entropy_coding_mode_flag);
    EXPECT_FALSE(H264::PPS(FromHex("68cb83cb20")).entropy_coding_mode_flag);
    EXPECT_EQ(H265::PPS(UnitWriter().u(16, 0x4401).ue({5, 2}).Finish()).seq_parameter_set_id, 2u);
}
