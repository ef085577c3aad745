#include <QBuffer>

#include "core/AtomicBool.h"
#include "core/ByteOrder.h"
#include "core/CircularBuffer.h"
#include "core/Json.h"
#include "core/QueueLimitSize.h"
#include "core/Search.h"
#include "core/Streams.h"
#include "core/TestHelpers.h"
#include "core/Text.h"
#include "core/Timing.h"

using namespace PCLUtility;
using namespace Utility;
using testing::ElementsAre;
using testing::Optional;

namespace {

/// Gives one byte at a time, as a slow network may.
class Trickle final : public ByteSource {
public:
    explicit Trickle(QByteArray bytes) : _bytes(std::move(bytes)) {}
    Task<QByteArray> ReadAsync(qsizetype) override {
        co_await Delay(0ms);
        co_return _bytes.mid(_iNext++, 1);
    }

private:
    QByteArray _bytes;
    qsizetype _iNext = 0;
};

TEST(Streams, ReadersWaitForAllTheirBytes) {
    QBuffer written;
    written.open(QIODevice::ReadWrite);
    Await(WriteStringLittleEndianAsync("RIFé", written));
    Await(WriteUintLittleEndianAsync(300, written));
    Await(WriteUint16LittleEndianAsync(0x1234, written));
    EXPECT_EQ(written.data().toHex(), "5249463f2c0100003412");

    Trickle stream(written.data() + QByteArray::fromHex("0000012c fffe 0100000000000002 7f"));
    EXPECT_EQ(Await(ReadStringLittleEndianAsync(stream, 4)), "RIF?");
    EXPECT_EQ(Await(ReadUintLittleEndianAsync(stream)), 300U);
    EXPECT_EQ(Await(ReadUint16LittleEndianAsync(stream)), 0x1234);
    EXPECT_EQ(Await(ReadUintBigEndianAsync(stream)), 300U);
    EXPECT_EQ(Await(ReadShortBigEndianAsync(stream)), -2);
    EXPECT_EQ(Await(ReadUlongBigEndianAsync(stream)), 0x0100000000000002U);
    EXPECT_EQ(Await(ReadIntBigEndianAsync(stream)), 0x7F000000);

    EXPECT_EQ(Await(ReadUshortBigEndianAsync(stream)), 0);
    EXPECT_EQ(Await(ReadStringLittleEndianAsync(stream, 2)), QString(2, u'\0'));
    EXPECT_EQ(FailureOf(ReadUintBigEndianAsync(stream)), ErrorKind::EndOfStream);

    written.seek(4);
    EXPECT_EQ(ReadString(written), ",\x01");
    written.seek(8);
    EXPECT_EQ(FailureOf([&] { ReadString(written); }), ErrorKind::EndOfStream);
}

TEST(ByteOrder, ConvertsWithoutRegardToTheHost) {
    const auto bytes = StringToByteArray("ff6D6F6F76ee");
    EXPECT_EQ(GetStringFromUintBigEndian(ToUIntBigEndian(bytes, 1)), "moov");
    EXPECT_THROW(ToUIntBigEndian(bytes, 3), Error);
    EXPECT_THROW(StringToByteArray("129"), Error);
    EXPECT_THROW(StringToByteArray("1g"), Error);
    EXPECT_THAT(GetByteArrayBigEndian(-2), ElementsAre(0xFF, 0xFF, 0xFF, 0xFE));
    EXPECT_EQ(GetBigEndianBits(0xFC, 1, 6), 0x3E);
    EXPECT_EQ(GetBits(0b1011'0100, 5, 4), 0b1101);
    EXPECT_EQ(ToLittleEndianString("0A1B2C"), "2C1B0A");
    EXPECT_EQ(ToLittleEndianString("0A1"), "");
    EXPECT_EQ(Extensions::GetLeftPart(QUrl("http://cam:8080/a?b")), "http://cam:8080");
}

TEST(Search, ExaminesEveryPosition) {
    const auto source = AsBytes("abcab");
    EXPECT_EQ(FirstIndexOf(source, AsBytes("ab"), 1), 3);
    EXPECT_EQ(FirstIndexOf(source, AsBytes("ab"), 4), -1);
    EXPECT_EQ(FirstIndexOf(source, {}), Extensions::kNotFound);
    EXPECT_EQ(Extensions::IndexOf(source, AsBytes("x")), Extensions::kNotFound);
    EXPECT_EQ(Extensions::IndexOf(source, AsBytes(""), 5), 5);
    EXPECT_EQ(listLastIndexOf(source, AsBytes("ab")), 3);
    EXPECT_EQ(listLastIndexOf(source, AsBytes("abc")), 0);
    EXPECT_EQ(listLastIndexOf(source, source), 0);
    EXPECT_EQ(listLastIndexOf(source, AsBytes("abcabc")), -1);
}

TEST(CircularBuffer, DropsWhatDoesNotFitAndWakesItsReader) {
    CircularBuffer ring(8);
    std::array<std::uint8_t, 3> piece{};
    ring.Write(AsBytes("12345"));
    ring.Read(piece);
    EXPECT_EQ(ring.Write(AsBytes("abcdefghij")), 6U);

    QByteArray read;
    std::jthread reader([&] {
        while (const auto count = ring.Read(piece)) read += ToByteArray({piece.data(), count});
    });
    ASSERT_TRUE(WaitFor([&] { return ring.Length() == 0; }));
    ring.Write(AsBytes("!"));
    ring.Close();
    reader.join();
    EXPECT_EQ(read, "45abcdef!");
}

TEST(Concurrency, AQueueKeepsItsNewestAndAFlagLetsOneIn) {
    QueueLimitSize<int> queue(3);
    for (int i = 0; i < 5; ++i) queue.Enqueue(i);
    queue.Size(1);
    EXPECT_THAT(queue.ToArray(), ElementsAre(2, 3, 4));
    queue.Enqueue(5);
    EXPECT_EQ(queue.TryDequeue(), 5);
    EXPECT_FALSE(queue.TryDequeue());

    AtomicBool flag;
    EXPECT_FALSE(flag.TrySetFalse());
    EXPECT_TRUE(flag.TrySetTrue());
    EXPECT_FALSE(flag.TrySetTrue());
    EXPECT_TRUE(flag.GetAndSet(false));
}

TEST(Json, AMemberIsAnArrayWhetherItsElementCameOnceOrOften) {
    EXPECT_THAT(CustomJsonConverter<int>::ReadJson(7), Optional(ElementsAre(7)));
    EXPECT_THAT(CustomJsonConverter<int>::ReadJson({1, 2}), Optional(ElementsAre(1, 2)));
    EXPECT_THAT(CustomJsonConverter<int>::ReadJson(Json::array()), Optional(ElementsAre()));
    EXPECT_FALSE(CustomJsonConverter<int>::ReadJson(nullptr));
    EXPECT_THAT(CustomJsonConverter<std::optional<QString>>::ReadJson(nullptr), Optional(ElementsAre(std::nullopt)));
    EXPECT_THROW(CustomJsonConverter<int>::ReadJson("x"), std::exception);
}

TEST(Json, HostileTextsAreRefused) {
    for (const QByteArray& text :
         {QByteArray("{\"a\":"), QByteArray("1e999"), QByteArray(50'000, '[') + QByteArray(50'000, ']')}) {
        EXPECT_EQ(FailureOf([&] { ParseJson(text); }), ErrorKind::InvalidData);
    }
    EXPECT_EQ(ToJsonText(ParseJson(QByteArray("\xEF\xBB\xBF{\"b\":1,\"a\":2}"))), "{\"b\":1,\"a\":2}");
}

}  // namespace
