/*
 * Checks the two bit readers, both of which take the highest bit of a byte first. The inputs are
 * short enough to follow by hand, and most cases sit at an edge: a field across two bytes, a read
 * past the end, a code too long for its type.
 */
#include "codec/BitStream.h"

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "support/Hex.h"

TEST(BitStream, ReadsFieldsAcrossBytesAndFailsAtTheEnd) {
    BitStream bits(FromHex("a50f"));
    EXPECT_EQ(bits.u(4), 0xAu);
    // A negative count reads as 0 and moves nothing: the next eight bits are still 0101 0000.
    EXPECT_EQ(bits.u(-1), 0u);
    EXPECT_EQ(bits.u(8), 0x50u);
    EXPECT_TRUE(bits.boolean(4));
    EXPECT_THROW(bits.u(1), Error);

    BitStream skipped(FromHex("0001"));
    skipped.Skip(1000);
    // A skip past the end stops before the last bit, which can still be read.
    EXPECT_EQ(skipped.u(1), 1u);
}

TEST(BitStream, ReadsExpGolombCodes) {
    const auto codes = FromHex("a64280");  // 1 010 011 00100 00101
    BitStream plain(codes);
    for (const unsigned expected : {0, 1, 2, 3, 4}) EXPECT_EQ(plain.ue(), expected);
    // Seven zero bits are left, and without a 1 among them the code has no end.
    EXPECT_THROW(plain.ue(), Error);
    BitStream withSign(codes);
    // The signed form takes the same codes in turn as 0, 1, -1, 2, -2.
    for (const int expected : {0, 1, -1, 2, -2}) EXPECT_EQ(withSign.se(), expected);

    // 40 zeros call for 41 more bits and 48 are there, so it is the size of the value that is
    // refused, not a lack of data. The same holds below for 64 zeros and 72 ones.
    EXPECT_THROW(BitStream(FromHex("0000000000 ffffffffffff")).se(), Error);
    EXPECT_THROW(BitStream(FromHex("0000000000000000 ffffffffffffffffff")).ue(), Error);
}

TEST(BitStream, MovesBehindAMarkAtAnyBit) {
    const struct {
        const char* sBytes;
        bool bFound;
        // The position is counted in bits. In "f0000010" the mark begins at bit 4 and ends at 28.
        // In "000001" it ends with the data, and as nothing follows, this counts as not found.
        std::size_t iIndex;
    } cases[]{{"00000165", true, 24}, {"000001", false, 24}, {"0000", false, 16}, {"f0000010", true, 28}};
    for (const auto& [sBytes, bFound, iIndex] : cases) {
        BitStream bits(FromHex(sBytes));
        EXPECT_EQ(bits.MoveAfterMark(FromHex("000001")), bFound) << sBytes;
        EXPECT_EQ(bits.iIndex(), iIndex) << sBytes;
    }
}

TEST(BitQueue, KeepsTheLowBitsAndChecksItsRange) {
    const auto bytes = FromHex("1234");
    EXPECT_EQ(BitQueue(bytes, 0, 2).ReadUShort(16), 0x1234);
    // The first nine bits are 0 0010 0100, of which a byte keeps the lower eight.
    EXPECT_EQ(BitQueue(bytes).ReadByte(9), 0x24);
    EXPECT_THROW(BitQueue(bytes, 1, 1).ReadUShort(9), Error);
    EXPECT_THROW(BitQueue(bytes, 1, 2), Error);
}
