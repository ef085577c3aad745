/*
 * Checks how coded video is held and taken apart: pieces that share one array, time stamps,
 * splitting a stream into units, and the unit types that decide where decoding may begin. The byte
 * strings are small and carry the awkward cases, such as empty pieces, start codes with nothing
 * behind them and headers that are cut short.
 */
#include <gmock/gmock.h>

#include "codec/NALUnit.h"
#include "codec/SliceData.h"
#include "platform/Error.h"
#include "support/Hex.h"

TEST(SliceData, JoinsPiecesThatShareAnArray) {
    const DataPacket whole(FromHex("00010203040506070809"));
    SliceData sample;
    // The pieces are bytes 6 to 9, an empty one that begins right at the end, and three bytes from
    // 1 on. They are joined in the order of the queue, not of the array.
    sample.queueData = {DataPacket(whole.abData(), 6), DataPacket(whole.abData(), 10),
                        DataPacket(whole.abData(), 1, 3)};
    EXPECT_EQ(ToHex(sample.getData()), "06070809010203");

    SliceData copy = sample;
    copy.queueData[0].RemoveFront(1);
    // Removing four bytes from a piece of three empties it and is no error.
    copy.queueData[2].RemoveFront(4);
    EXPECT_EQ(ToHex(copy.getData()), "070809");
    // The copy has its own ranges over the shared bytes, so trimming it leaves the original at 4 +
    // 0 + 3.
    EXPECT_EQ(sample.getDataSizeTotal(), 7u);

    EXPECT_THROW(DataPacket(nullptr, 0), Error);
    // A start at 10 is allowed, as above, but 11 lies outside the ten bytes, and so does 8 + 3
    // below.
    EXPECT_THROW(DataPacket(whole.abData(), 11), Error);
    EXPECT_THROW(DataPacket(whole.abData(), 8, 3), Error);
}

TEST(SliceData, TimeStaysRightAfterYearsOfVideo) {
    constexpr std::uint64_t kSeconds = 3 * 365 * 86'400;
    // Three years at 90 kHz are about 8.5e12 units. Multiplied by 10,000,000 before the division,
    // they would exceed 64 bits. The extra 3600 units are 0.04 s, or 400,000 ticks.
    EXPECT_EQ(ToTicks(kSeconds * 90'000 + 3600, 90'000), kSeconds * kTicksPerSecond + 400'000);
}

TEST(NALUnit, SplitsAtLongAndShortStartCodes) {
    // The first unit has no start code, two codes stand side by side and one ends the data: none
    // of these may yield an empty unit. The escape in 6500000301 stays, as splitting does not
    // unescape.
    const auto bytes = FromHex("6742 00000001 68ce 000001 000001 6500000301 00000001");
    std::vector<std::string> units;
    for (const auto unit : SplitNALUnits(bytes)) units.push_back(ToHex(unit));
    EXPECT_THAT(units, testing::ElementsAre("6742", "68ce", "6500000301"));
}

TEST(NALUnit, RemovesStartCodeAndEmulationPrevention) {
    // A start code with nothing behind it is left as it is, and so is the short code of three
    // bytes in the next line.
    EXPECT_EQ(ToHex(NVTUtility::RemoveStartCode(FromHex("00000001"))), "00000001");
    EXPECT_EQ(ToHex(NVTUtility::RemoveStartCode(FromHex("0000016742"))), "0000016742");
    BitStream bits = H265Utility::createBitStream(FromHex("00000001 42 000003 01 000003"));
    // Seven bytes remain: the start code and the inner 03 are gone, while the 03 at the very end
    // stays, because no byte follows that it could protect.
    EXPECT_EQ(bits.BitCount(), 56u);
    EXPECT_EQ(bits.u(56), 0x42'0000'01'000003u);
}

TEST(NALUnit, ReadsH265Headers) {
    const NALUnitHeader header(FromHex("4001"));
    EXPECT_EQ(header.nal_unit_type, 32);
    EXPECT_EQ(header.nuh_temporal_id_plus1, 1);
    // With only one byte, the type still comes out: 0xC1 without its top bit and shifted by one is
    // 32. The layer id needs the second byte and stays 0.
    const NALUnitHeader cut(FromHex("c1"));
    EXPECT_TRUE(cut.forbidden_zero_bit);
    EXPECT_EQ(cut.nal_unit_type, 32);
    EXPECT_EQ(cut.nuh_layer_id, 0);

    const VCLNAL slice(FromHex("00000001 2601 af"));
    EXPECT_EQ(slice.nal_unit_type, 19);
    EXPECT_TRUE(slice.first_slice_segment_in_pic_flag);
    // A slice with the forbidden bit set is refused, whereas the plain header above only reports
    // the bit.
    EXPECT_THROW(VCLNAL(FromHex("a601af")), Error);
}

TEST(NALUnit, EveryRandomAccessPictureOfH265IsAKeyFrame) {
    // Decoding can begin at any BLA, IDR or CRA picture; the leading pictures of a CRA may refer back past it.
    for (std::uint8_t byteType = 0; byteType < 64; ++byteType) {
        SCOPED_TRACE(byteType);
        // The type sits above the lowest bit of the first byte, and 0x80 marks the first slice of
        // a picture.
        const std::uint8_t abUnit[]{static_cast<std::uint8_t>(byteType << 1), 1, 0x80};
        EXPECT_EQ(CreateSliceDataVideo(VideoEncoding::H265, abUnit).bIDR, byteType >= 16 && byteType <= 23);
        // Types 8 and 9 may refer to pictures before the random access point and so cannot be
        // decoded at the start. 6 and 7 lead as well but can be decoded, hence the two different
        // ranges.
        EXPECT_EQ(IsSkippedAtStart(VideoEncoding::H265, byteType), byteType == 8 || byteType == 9);
        EXPECT_EQ(IsLeadingPicture(VideoEncoding::H265, byteType), byteType >= 6 && byteType <= 9);
    }
    for (std::uint8_t byteType = 0; byteType < 32; ++byteType) {
        SCOPED_TRACE(byteType);
        EXPECT_EQ(IsKeyPicture(VideoEncoding::H264, byteType), byteType == 5);
        EXPECT_FALSE(IsSkippedAtStart(VideoEncoding::H264, byteType) ||
                     IsLeadingPicture(VideoEncoding::H264, byteType));
    }
}
