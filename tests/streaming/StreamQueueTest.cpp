#include "streaming/StreamQueue.h"

#include <gtest/gtest.h>
#include <QBuffer>

#include "platform/Error.h"
#include "support/Wait.h"

TEST(StreamQueue, ReadsLittleEndianValuesAndFindsMarks) {
    auto bytes = QByteArray::fromHex(
                     "feff"
                     "01020304"
                     "0100000002000000") +
                 "--ab--cd--rest";
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    StreamQueue queue(stream);

    EXPECT_EQ(queue.DequeueInt16(), -2);
    EXPECT_EQ(queue.DequeueUInt32(), 0x04030201u);
    EXPECT_EQ(queue.DequeueUInt64(), 0x200000001u);
    EXPECT_EQ(queue.MoveTo("--"), "--");
    EXPECT_EQ(queue.MoveTo("--", 5), "ab--cd--");
    EXPECT_EQ(queue.MoveTo("--"), "rest");
    EXPECT_EQ(queue.DequeueByte(), 0);
}

TEST(StreamQueue, GivesUpAfterAMillionBytes) {
    QByteArray bytes(1'100'000, 'x');
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    EXPECT_THROW(StreamQueue(stream).MoveTo("--"), Error);
}
