/*
 * Checks a ring buffer of 20,000 bytes against a stream with a known byte pattern, so that a lost,
 * doubled or swapped byte shows. Writes and reads alternate until the ring has wrapped several
 * times; then come the limits of single reads and writes, and last the asynchronous filling, which
 * Dispose ends.
 */
#include "streaming/rtsp/CircularByteBuffer.h"

#include <gtest/gtest.h>
#include <QBuffer>

#include "support/Wait.h"

namespace {

struct CircularByteBufferTest : testing::Test {
    CircularByteBufferTest() {
        // The values 0 to 250 repeat every 251 bytes, so the bytes at offsets 0 to 250 all differ
        // and indexOf must answer exactly 250. The value 255 never occurs.
        for (int i = 0; i < 200'000; ++i) bytes += static_cast<char>(i % 251);
        stream.open(QIODevice::ReadOnly);
    }

    QByteArray bytes;
    QBuffer stream{&bytes};
    CircularByteBuffer ring{20'000};
};

TEST_F(CircularByteBufferTest, KeepsOrderAcrossEveryKindOfWrap) {
    // Takes of 1000 end exactly at the end of the storage; takes of 777 straddle it.
    QByteArray taken;
    while (taken.size() < 190'000) {
        while (ring.WriteFromStream(stream) > 0) {
        }
        const auto uiAhead = static_cast<std::uint8_t>(bytes.at(taken.size() + 250));
        ASSERT_EQ(ring.peek(250), uiAhead);
        ASSERT_EQ(ring.indexOf(uiAhead), 250);
        ring.ReadToList(taken, taken.size() < 60'000 ? 1000 : 777);
    }
    EXPECT_TRUE(bytes.startsWith(taken));
    EXPECT_EQ(ring.indexOf(255), -1);
}

TEST_F(CircularByteBufferTest, NeverTakesMoreThanIsHeldOrFits) {
    EXPECT_EQ(ring.WriteFromStream(stream), 2048);
    EXPECT_EQ(ring.WriteFromStream(stream), 2048);
    // With 4096 bytes held, 15,904 are still free, so a write asks for more room than the 2048
    // bytes it brings.
    EXPECT_EQ(ring.WriteFromStream(stream), 0) << "too little room is left";

    QByteArray list;
    // One byte more than is held: ReadToList then hands over nothing, whereas takeBytes below
    // hands over what there is.
    ring.ReadToList(list, 4097);
    EXPECT_TRUE(list.isEmpty());
    std::vector<std::uint8_t> target(5000);
    // Offset 1000 plus 4001 bytes would end at 5001, one past the target. The refusal takes
    // nothing, as the next call still gets all 4096.
    EXPECT_EQ(ring.takeBytes(target, 1000, 4001), -1);
    EXPECT_EQ(ring.takeBytes(target, 0, 5000), 4096);
    EXPECT_EQ(ring.takeBytes(target, 0, 5000), 0);
    EXPECT_EQ(ring.peek(0), 0);
}

TEST_F(CircularByteBufferTest, FillsItselfUntilDisposed) {
    stream.seek(7);
    auto filling = ring.StartAutoWriteAsync(&stream);
    EXPECT_EQ(Await(ring.takeByteAsync()), 7);
    ring.Dispose();
    EXPECT_EQ(Await(ring.takeByteAsync()), 0);
    // The filling uses the fixture's stream, so it has to end before the fixture goes.
    Await(std::move(filling));
}

}  // namespace
