/*
 * Checks the audio helpers against fixed values: the G.711 tables in both directions, the wave
 * format record with its checks, byte form and conversions, and the stream that passes buffers on.
 * The cases are byte strings and numbers worked out by hand, so a change in rounding, byte order
 * or the order of the checks shows up as a different value or message.
 */
#include <gmock/gmock.h>

#include "codec/AudioStream.h"
#include "codec/G711.h"
#include "codec/WaveFormat.h"
#include "platform/Error.h"
#include "support/Hex.h"

namespace {

// The fields depend on each other: one channel of 16 bits makes blocks of 2 bytes, and 8000 of
// those a second make 16000 bytes.
const WaveFormatEx kTelephone{WaveFormatEx::WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16};

}  // namespace

TEST(G711, DecodesToTheValuesOfTheRecommendation) {
    // Samples come out as 16 bits, low byte first: 0x80 gives 7c7d, which is 0x7D7C or 32124. Both
    // 0xFF and 0x7F stand for 0.
    EXPECT_EQ(ToHex(G711::DecodeG711MuLawBytes(FromHex("ff 7f 80 00 ef"))), "000000007c7d84828400");
    EXPECT_EQ(ToHex(G711::DecodeG711ALawBytes(FromHex("d5 55 aa 2a c5"))), "0800f8ff007e00820801");
}

TEST(G711, EncodingInvertsDecoding) {
    using namespace G711MuLawEncoder;
    for (int iCode = 0; iCode < 256; ++iCode) {
        // As two codes decode to 0, only one can come back: 0x7F returns as 0xFF, while the other
        // 255 codes survive the round trip.
        EXPECT_EQ(MuLawEncode(G711::DecodeG711MuLawByte(iCode)), iCode == 0x7F ? 0xFF : iCode);
    }
    // The input is -32768, 32767, -1 and a lone byte. The odd byte is half a sample and is
    // dropped.
    EXPECT_EQ(ToHex(MuLawEncode(FromHex("0080 ff7f ffff 12"))), "00807f");

    SetZeroTrap(true);
    // With the trap on, the code 0x00 is replaced by 0x02. -31612 is the last value that falls to
    // 0x00, and one step nearer to zero already gives 0x01.
    EXPECT_EQ(MuLawEncode(-31612), 0x02);
    EXPECT_EQ(MuLawEncode(-31611), 0x01);
    // The trap is a setting of the whole encoder and outlasts the call, so it is switched off
    // again for whatever encodes next.
    SetZeroTrap(false);
    EXPECT_EQ(MuLawEncode(-31612), 0x00);
}

TEST(WaveFormatEx, NamesWhatIsWrong) {
    EXPECT_NO_THROW(kTelephone.ValidateWaveFormat());
    // Each record breaks one rule and keeps those checked before it. In the last two,
    // 2,000,000,000 * 4 no longer fits 32 unsigned bits, while 2,000,000,000 * 2 just does, so
    // there the byte rate of 0 is what is reported.
    const std::pair<WaveFormatEx, const char*> cases[]{
        {{6, 1, 8000, 16000, 2, 16}, "Only PCM format is supported"},
        {{1, 0, 8000, 16000, 0, 16}, "Only 1 or 2 channels are supported"},
        {{1, 1, 8000, 24000, 3, 24}, "Only 8 or 16 bit samples are supported"},
        {{1, 1, 8000, 16000, 2, 16, 2}, "Size must be 0"},
        {{1, 1, 8000, 16000, 1, 16}, "Block Alignment is incorrect"},
        {{1, 2, 2'000'000'000, 0, 4, 16}, "SamplesPerSec overflows"},
        {{1, 1, 2'000'000'000, 0, 2, 16}, "AvgBytesPerSec is wrong"},
    };
    for (const auto& [format, sText] : cases) {
        EXPECT_THAT([&] { format.ValidateWaveFormat(); }, testing::ThrowsMessage<Error>(sText));
    }
}

TEST(WaveFormatEx, HasALittleEndianForm) {
    const std::string sHeader = "01000100401F0000803E000002001000";
    WaveFormatEx format;
    format.SetFromByteArray(FromHex(sHeader + "0200ABCD"));
    EXPECT_EQ(format.ToHexString().toStdString(), sHeader + "0200ABCD");
    EXPECT_EQ(format.ToString().size(), 18);
    // The 16-byte form without a size field is accepted too, and it must clear the two extra bytes
    // left from the call before, or the records would differ.
    format.SetFromByteArray(FromHex(sHeader));
    EXPECT_EQ(format, kTelephone);
    EXPECT_THROW(format.SetFromByteArray(FromHex(sHeader.substr(2))), Error);

    const HEAACWaveFormat aac{{kTelephone, 0, 0xFE}, {0x14, 0x10}};
    // 16 bytes of header, 12 of further fields and the 2 configuration bytes at the end make 30.
    EXPECT_EQ(aac.SizeOf(), 30);
    EXPECT_EQ(aac.ToHexString().toStdString(), sHeader + "00000000FE000000000000001410");
}

TEST(WaveFormatEx, ConvertsDurationsAndChannelConfigurations) {
    // Durations count units of 100 ns, so 10,000 are 1 ms or 16 bytes. A tenth of that would be
    // 1.6 bytes and becomes 2, a whole sample.
    EXPECT_EQ(kTelephone.BufferSizeFromAudioDuration(10'000), 16);
    EXPECT_EQ(kTelephone.BufferSizeFromAudioDuration(1000), 2);
    EXPECT_EQ(kTelephone.AudioDurationFromBufferSize(32000), 20'000'000);
    WaveFormatEx format;
    // A format that is not filled in has no byte rate to divide by, and gives 0.
    EXPECT_EQ(format.AudioDurationFromBufferSize(100), 0);
    // Configuration 7 means eight channels, 0 leaves the count as it was, and 8 is refused.
    format.ConfigureChannels(7);
    format.ConfigureChannels(0);
    EXPECT_EQ(format.Channels, 8);
    EXPECT_THROW(format.ConfigureChannels(8), Error);
}

TEST(AudioStream, HandsOnEachBuffer) {
    AudioStream stream;
    QList<QByteArray> buffers;
    QObject::connect(&stream, &AudioStream::DataReading, [&](const QByteArray& abData) { buffers << abData; });
    EXPECT_EQ(stream.write(QByteArray(320, 'x')), 320);
    // Nothing waits between the write and this check, so the signal has to be sent from within
    // `write`.
    EXPECT_EQ(buffers, QList{QByteArray(320, 'x')});
}
