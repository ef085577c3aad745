/*
 * Drives a receiver with packets written in hexadecimal and checks what reaches the listener, from
 * the RTP header through sequence numbers and RTCP reports to audio units and error messages.
 * Apart from the test of the time stamp class alone, a test starts the receiver with a
 * description, sends packets and compares the records that the fixture kept. Those records and the
 * sequence number run on when a test starts the receiver again, so a later check must allow for
 * what came before.
 */
#include "ReceiverFixture.h"
#include "platform/Error.h"
#include "streaming/rtp/CircularTimeStamp.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

namespace {

// Both are bits of the first header byte; its low four bits are the number of CSRC entries, which
// tests add as a plain number.
constexpr std::uint8_t kPadding = 0x20;
constexpr std::uint8_t kExtension = 0x10;

class RTP : public ReceiverFixture {
protected:
    RTP() { Start({.iVideoPayloadtype = 96, .sVideoEncodingName = "H264"}); }

    // Size and index take 13 + 3 bits, so an AAC unit's header is two bytes: 0x0018 is a size of 3
    // with index 0.
    void StartAudio(const QString& sName, int iClockRate, bool bMuted = false) {
        Start({.AudioEncodingName = sName,
               .ClockRateAudioHZ = iClockRate,
               .auHeaderFormat = {.sizeLength = 13, .indexLength = 3, .indexDeltaLength = 3},
               .bMuted = bMuted});
    }
    void SendAudio(const std::string& sHex, std::uint32_t uiTime = 0, std::uint8_t byteFlags = 0) {
        Receive(Packet(FromHex(sHex), uiTime, kMarker, byteFlags), PackeType::AudioRTP);
    }
};

}  // namespace

TEST(CircularTimeStamp, FollowsWrapsAndStepsBack) {
    CircularTimeStamp time(4'294'967'000);
    EXPECT_EQ(time.GetCurrentTimeStamp(4'294'966'000), 0u);
    // The wrap lies 296 ticks after the start, so 100 is 296 + 100 ticks on. The step back before
    // it has not moved the start.
    EXPECT_EQ(time.GetCurrentTimeStamp(100), 396u);
    EXPECT_EQ(time.GetCurrentTimeStamp(4'294'967'100), 100u);
    // Steps of a quarter cycle cross the wrap three times; the cast cuts the sum to the 32 bits
    // that a packet carries, while the expected total goes on past them.
    for (std::uint64_t ulTotal = 0; ulTotal < 3ull << 32; ulTotal += 1 << 30) {
        EXPECT_EQ(time.GetCurrentTimeStamp(static_cast<std::uint32_t>(4'294'967'000 + ulTotal)), ulTotal);
    }

    // After a step back this large, time counts from the new value: 3600 gives 3600, not a
    // distance from the old start.
    CircularTimeStamp clockSetBack(1'000'000'000);
    EXPECT_EQ(clockSetBack.GetCurrentTimeStamp(0), 0u);
    EXPECT_EQ(clockSetBack.GetCurrentTimeStamp(3600), 3600u);
}

TEST_F(RTP, FindsThePayloadBehindSourcesAndExtensionAndBeforePadding) {
    // Two CSRC entries, an extension header announcing one word, that word, the payload 419a, and
    // three bytes of padding whose last byte is their number.
    Send("11111111 22222222 abac0001 33333333 419a 000003", 0, kMarker, kPadding | kExtension | 2);
    EXPECT_THAT(Pictures(), ElementsAre("419a"));
}

TEST_F(RTP, DropsPacketsWhoseHeaderLiesAndSaysSoOnce) {
    // A fixed RTP header takes 12 bytes, so each of these is too short to hold one.
    for (std::size_t iLength = 0; iLength < 12; ++iLength) Receive(Bytes(iLength, 0x80));
    // The last byte claims 255 bytes of padding in a payload of three. In the next packet, two
    // bytes are left where an extension header needs four.
    Send("419a ff", 0, kMarker, kPadding);
    Send("419a", 0, kMarker, kExtension);
    EXPECT_THAT(errors, IsEmpty());
    Send("419a", 0, kMarker, 15);
    Send("419a", 0, kMarker, 15);
    Send("abacffff 419a", 0, kMarker, kExtension);
    EXPECT_THAT(pictures, IsEmpty());
    // 15 CSRC entries put the payload at 12 + 15 * 4 = 72, but the packet has 14 bytes, and 14 -
    // 72 = -58. The second such packet and the extension of 0xffff words add no further message.
    EXPECT_THAT(errors, ElementsAre(HasSubstr("iPayloadCount: -58, iStartIndex: 72")));
}

TEST_F(RTP, DropsDuplicatesAndLatePacketsAlsoAcrossTheWrap) {
    std::vector<int> accepted;
    // 65533 is 3 behind 0 across the wrap and counts as late. After 200, number 101 is 99 behind
    // and still late, but 100 is 100 behind and is accepted.
    for (const int iNumber : {65534, 65535, 65535, 0, 65533, 200, 101, 100}) {
        iSequence = iNumber;
        Send("419a", 0, kMarker);
        if (!std::exchange(pictures, {}).empty()) accepted.push_back(iNumber);
    }
    EXPECT_THAT(accepted, ElementsAre(65534, 65535, 0, 200, 100));
}

TEST_F(RTP, ReportsLossAndJitterEveryTenSeconds) {
    iSequence = 65500;
    now += 1s;
    for (int i = 0; i < 600; ++i, now += 40ms) {
        // Made even when it is not received, since making it uses up a sequence number and so
        // leaves the gap. 3600 ticks are 40 ms at 90 kHz, which matches the step of the clock and
        // gives no jitter.
        const Bytes packet = Packet(FromHex("419a"), i * 3600, kMarker);
        if (i < 100 || i >= 130) Receive(packet);
    }
    EXPECT_EQ(receiver.Statistics().iLostPackets, 30);
    ASSERT_EQ(reports.size(), 1u);
    const std::string& sReport = reports[0];
    const std::string sReporter = sReport.substr(8, 8);
    ASSERT_EQ(sReport.size(), 2 * 88u);
    // 30 lost of 300 are 25/256; one cycle and 264; neither jitter nor a sender report.
    EXPECT_EQ(sReport.substr(0, 64), "81c90007" + sReporter + "000000011900001e00010108" + std::string(24, '0'));
    // The second part has 0x0d + 1 = 14 words, 56 bytes, which with the 32 before it makes 88. Its
    // name of 0x2b = 43 bytes ends at byte 53, so three zeros fill the last word.
    EXPECT_EQ(sReport.substr(64, 20), "81ca000d" + sReporter + "012b");
    EXPECT_TRUE(sReport.ends_with("000000"));

    now += 160ms;
    Send("419a", 600 * 3600, kMarker);
    ASSERT_EQ(reports.size(), 2u);
    // Nothing was lost since the first report, so the fraction is 0 while the total stays at 30.
    // The last packet came 160 ms late, 14400 ticks, of which jitter takes a sixteenth: 900 =
    // 0x384.
    EXPECT_EQ(reports[1].substr(24, 24), "0000001e0001023400000384");
}

TEST_F(RTP, LogsACutSenderReport) {
    Receive(FromHex("80c80006" + std::string(48, '0')), PackeType::VideoRTPCP);
    Receive(FromHex("81c8"), PackeType::AudioRTPCP);
    EXPECT_THAT(log, IsEmpty());
    // The first byte now announces one report block, but the 28 bytes end with the sender's part.
    Receive(FromHex("81c80006" + std::string(48, '0')), PackeType::VideoRTPCP);
    EXPECT_THAT(log, ElementsAre(HasSubstr("Process_RTP_RTCP_Packet() Error.  PackeType: VideoRTPCP")));
}

TEST_F(RTP, CountsMPEG4AndReportsOtherEncodings) {
    Start({.iVideoPayloadtype = 96, .sVideoEncodingName = "MP4V-ES", .iAudioPayloadtype = 0});
    for (int i = 0; i < 35; ++i) Send("000001b6");
    EXPECT_EQ(receiver.Statistics().iTotalFrameCountH264, 35);
    EXPECT_THAT(statuses, ElementsAre(HasSubstr("No audio data")));

    Start({.iVideoPayloadtype = 96, .sVideoEncodingName = "VP8"});
    Send("00");
    EXPECT_THAT(errors, ElementsAre("Unhandled sVideoEncodingName:VP8"));
    EXPECT_THAT(pictures, IsEmpty());
}

TEST_F(RTP, DecodesG711WithoutItsPadding) {
    StartAudio("G.711 PCMA", 8000);
    SendAudio("d5", 500);
    // The last two bytes are padding. 16,000 samples after the first packet are 2 s at 8000 Hz, or
    // 20,000,000 ticks of 100 ns.
    SendAudio("d555 0002", 16'500, kPadding);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(ToHex(sounds[1]->getData()), "0800f8ff");
    EXPECT_EQ(sounds[1]->uTimeStampTick, 20'000'000u);

    StartAudio("G.711 PCMU", 8000);
    SendAudio("80");
    EXPECT_EQ(ToHex(sounds.back()->getData()), "7c7d");
}

TEST_F(RTP, MakesASampleOfEveryAACUnitAtItsOwnTime) {
    StartAudio("mpeg4-generic", 16000);
    SendAudio("0010 0018 aabbcc", 0);
    // 0x30 = 48 bits are three unit headers, with sizes 2, 1 and 1. Each unit lasts 1024 samples,
    // so they start at 1024, 2048 and 3072.
    SendAudio("0030 0010 0008 0008 aabb cc dd", 1024);
    // The second unit's index delta of 2 leaves out two units.
    SendAudio("0020 0008 000a 11 22", 5120);
    // This unit claims 5 bytes where 3 follow. The next two packets have one byte more than their
    // units take; they yield no sample and share one message.
    SendAudio("0010 0028 aabbcc");
    SendAudio("0020 0008 0008 aabb ff");
    SendAudio("0020 0008 0008 aabb ff");

    using Unit = std::pair<std::string, std::uint64_t>;
    std::vector<Unit> units;
    for (const Sample& sound : sounds) units.emplace_back(ToHex(sound->getData()), sound->ulStreamTime);
    EXPECT_THAT(units, ElementsAre(Unit{"aabbcc", 0}, Unit{"aabb", 1024}, Unit{"cc", 2048}, Unit{"dd", 3072},
                                   Unit{"11", 5120}, Unit{"22", 8192}));
    EXPECT_EQ(sounds[2]->uTimeStampTick, 2048 * 10'000'000ull / 16000);
    EXPECT_THAT(log, ElementsAre("audio packet is too short per the embedded AU size."));
    EXPECT_THAT(errors, ElementsAre(HasSubstr("unused bits")));
}

TEST_F(RTP, KeepsTheTimeStampsOfTheFirstAudioPacketsAsTheyCame) {
    StartAudio("G.711 PCMU", 8000, true);
    for (std::uint32_t i = 0; i < 40; ++i) SendAudio("80", 4'294'967'000u + 160 * i);
    const auto& times = receiver.Statistics().firstAudioRTPTimeStamps;
    ASSERT_EQ(times.size(), RTPStatistics::kFirstAudioTimeStampCount);
    EXPECT_EQ(times.front(), 4'294'967'000u);
    // 4,294,967,000 + 320 passes 2^32 by 24; the list keeps the wrapped value. It ends with packet
    // 29, though 40 were sent.
    EXPECT_EQ(times[2], 24u);
    EXPECT_EQ(times.back(), 4'294'967'000u + 160 * 29);
}

TEST_F(RTP, OnlyCountsAudioThatIsMutedUnknownOrWithoutClock) {
    StartAudio("G.711 PCMU", 8000, true);
    SendAudio("80");
    StartAudio("G.711 PCMU", 0);
    SendAudio("80");
    StartAudio("G726-32", 8000);
    SendAudio("80");
    EXPECT_THAT(sounds, IsEmpty());
    // One packet from each of the three starts: the count is not set back between them.
    EXPECT_EQ(receiver.Statistics().uiAudioPacketCount, 3u);
}

namespace {

/// A listener that fails to take pictures.
class FailingListener : public RTP {
protected:
    // Thrown in this file on purpose, as the test looks for this file's name in the message.
    void OnVideoSample(const VideoSample&) override { throw Error(ErrorKind::Other, "no room for pictures"); }
    void OnJPEGFrame(const Sample&, PictureSize) override { throw Error(ErrorKind::Other, "no room for JPEG"); }
};

}  // namespace

TEST_F(FailingListener, ReportsWhereAFailureWasThrown) {
    Send("419a", 0, kMarker);
    Start({.iVideoPayloadtype = RTPDescription::kPayloadTypeJPEG});
    // The smallest picture that gets as far as the listener here: offset 0, type 1, Q 50, 8 x 8
    // pixels and one byte of scan.
    Send("00000000 01 32 01 01 00", 0, kMarker);
    ASSERT_THAT(errors,
                ElementsAre(StartsWith("Exception from ProcessH26XPayload(). no room for pictures"),
                            StartsWith("Exception in ProcessRTPPacket(). PackeType:VideoRTP no room for JPEG")));
    for (const std::string& sError : errors) {
        EXPECT_THAT(sError, HasSubstr("RTPReceiverTest.cpp:line "));
        EXPECT_THAT(sError, Not(HasSubstr("iLast")));
    }
}
