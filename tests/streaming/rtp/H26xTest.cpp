/*
 * Sends RTP payloads written in hex to a receiver and checks the H.264 and H.265 pictures,
 * parameter sets and player events that come out. `Start` begins a run with a description and
 * `Send` passes one packet with its time and marker. The fixture gathers the results in lists such
 * as `pictures` and `events`, which the tests compare in order. A picture comes out at a trusted
 * marker or when a later packet shows that a new one has begun.
 */
#include "ReceiverFixture.h"

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

const RTPDescription kH264{.iVideoPayloadtype = 96, .sVideoEncodingName = "H264", .iH264InitializationSizeMax = 100};
const RTPDescription kH265{.iVideoPayloadtype = 96, .sVideoEncodingName = "H265", .iH264InitializationSizeMax = 100};

// A real picture's parameter sets: H.264 of 64 x 48, and H.265.
const std::string kSPS = "6764000aacd9447b011000000300100000030320f1225960";
// The first byte of a set holds its type, by which the receiver sorts the sets: in H.264 its low
// five bits, so 67 is an SPS and 68 a PPS, and in H.265 the six bits below the top one.
const std::string kPPS = "68ebe3cb22c0";
const std::string kVPS265 = "40010c01ffff01600000030090000003000003001e959809";
const std::string kSPS265 = "42010101600000030090000003000003001ea02083165959ae4caf016808000003000800000300c840";
const std::string kPPS265 = "4401c173d089";

QString Base64(const std::string& sHex) {
    return QByteArray::fromHex(QByteArray::fromStdString(sHex)).toBase64();
}

RTPDescription Described(const QString& sSets) {
    return {.iVideoPayloadtype = 96, .sVideoEncodingName = "H264", .Sprop_parameter_sets = sSets};
}

class H26x : public ReceiverFixture {};

}  // namespace

TEST_F(H26x, AnH264PictureIsOneSampleHoweverItIsPacked) {
    Start(kH264);
    Send("18 0003 6742aa 0003 68cebb 0003 0605cc", 5000, kMarker);  // STAP-A, marked although it holds no picture
    // The second byte holds the start and end bits and the type of the fragmented unit. 85 starts
    // a unit of type 5, 05 continues it and 45 ends it. The unit's own header is put together from
    // both bytes as 65, which is why the sample below has 65 88 01 02 03 04.
    Send("7c85 8801", 8600);
    Send("7c05 0203", 8600);
    Send("7c45 04", 8600);
    EXPECT_THAT(pictures, IsEmpty());
    Send("65 4005", 8600, kMarker);

    ASSERT_THAT(Pictures(), ElementsAre("6742aa 68cebb 0605cc 658801020304 654005"));
    EXPECT_TRUE(pictures[0]->bIDR);
    EXPECT_EQ(pictures[0]->byteNALType, 5);
    // Counted from the first packet of the run: 8600 - 5000 = 3600. That is 0.04 s, or the 400,000
    // ticks of 100 ns checked next.
    EXPECT_EQ(pictures[0]->ulStreamTime, 3600u);
    EXPECT_EQ(pictures[0]->uTimeStampTick, 400'000u);
    EXPECT_EQ(receiver.Statistics().DictNALTypeCount.at(5), 2);
    EXPECT_EQ(receiver.Statistics().iH26xImageFrameCount, 1);
    EXPECT_EQ(receiver.Statistics().iH26xNonImageFrameCount, 3);
}

TEST_F(H26x, H265PicturesKeepTheirOrderTypeAndTimeWithoutMarkers) {
    Start(kH265);
    Send("6001 0005 40010c01ff 0005 4201010160 0005 4401c073c1", 0);
    // 93 is the start bit with type 19, so the unit gets the header 2601 back. Right after a
    // slice's header, a set top bit, as in af or d0, marks the first slice of a picture; 20 and 50
    // have it clear.
    Send("6201 93 af01", 0);
    Send("6201 53 02", 0);
    Send("2601 2003", 0);
    Send("5001 84aa", 0);     // suffix SEI
    Send("0001 d004", 3600);  // TRAIL_N
    Send("0001 5005", 3600);
    Send("4201 ffff", 7200);  // a new SPS must not overtake the pending picture
    Send("2a01 ac06", 7200);  // CRA
    Send("0201 d007", 7200);  // the next picture, although the clock stands

    // The last picture sent is not in the list: no packet after it shows that it is complete.
    ASSERT_THAT(Pictures(), ElementsAre("40010c01ff 4201010160 4401c073c1 2601af0102 26012003 500184aa",
                                        "0001d004 00015005", "4201ffff 2a01ac06"));
    EXPECT_TRUE(pictures[0]->bIDR);
    EXPECT_EQ(pictures[0]->byteNALType, 19);
    EXPECT_EQ(pictures[1]->ulStreamTime, 3600u);
    EXPECT_TRUE(pictures[2]->bIDR) << "a CRA picture is a key frame too";
    EXPECT_EQ(ToHex(sets.sPS), "4201010160");
}

TEST_F(H26x, AMarkerOnEverySliceIsSoonIgnored) {
    Start(kH264);
    for (const int iTime : {0, 3600, 7200}) {
        Send("419a", iTime, kMarker);
        Send("4140", iTime, kMarker);
    }
    // At time 0 each marker ends a picture, which cuts one in two. From the second time on the
    // slices stay together. Those sent at 7200 still wait for a picture after them, so there are
    // three entries and not four.
    EXPECT_THAT(Pictures(), ElementsAre("419a", "4140", "419a 4140"));
}

TEST_F(H26x, FragmentsWithoutTheirStartOrEndAreDropped) {
    Start(kH264);
    Send("7c41 aa", 0, kMarker);
    Send("7c81 9a", 100);
    Send("7c01 bb", 200);
    Send("7c41 cc", 100, kMarker);
    Send("7c81 9b", 300);
    Send("7c81 9c", 400);
    Send("7c41 dd", 400, kMarker);
    // Only the unit begun and ended at 400 is whole. The others lack their start, change their
    // time midway or are cut off by a new start.
    EXPECT_THAT(Pictures(), ElementsAre("619cdd"));
}

TEST_F(H26x, LengthsThatLieCostOnlyTheirUnit) {
    Start(kH264);
    for (const char* sPayload : {"", "7c", "19 0000", "1a ffff", "00 ffff"}) Send(sPayload);
    // A unit of length 0, a good one of 2 bytes, and one that claims 256 bytes where 4 are left.
    // The good one must come through.
    Send("18 0000 0002 419a 0100 41404040", 0, kMarker);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("Negative iDataCount for STAP-A")));

    Start(kH265);
    for (const char* sPayload : {"", "62", "6201", "0201", "8201 d0", "6001 0001 0201d0d0d0"}) Send(sPayload);
    Send("6001 0003 0201d0 ffff 0201505050", 0, kMarker);
    EXPECT_THAT(Pictures(), ElementsAre("419a", "0201d0"));
}

TEST_F(H26x, AnEndlessUnitOrPictureIsGivenUp) {
    Start(kH264);
    for (const auto& [sStart, sMiddle] : {std::pair("7c81 9a", "7c01"), std::pair("419a", "4140")}) {
        Bytes payload = FromHex(sMiddle);
        // 1 MiB a packet, so the 40 packets exceed the 32 MiB that no picture may reach. The first
        // pair does it with one fragmented unit, the second with slices of one picture.
        payload.resize(1 << 20, 0x55);
        Send(sStart);
        for (int i = 0; i < 40; ++i) Receive(Packet(payload, 0));
        Send("7c41 55", 0, kMarker);
    }
    // A sound picture after the flood has to come out whole, with nothing left over from it.
    Send("419b", 3600, kMarker);
    for (const VideoSample& picture : pictures) EXPECT_LT(picture->getDataSizeTotal(), 32u << 20);
    EXPECT_EQ(Units(*pictures.back()), "419b");
}

TEST_F(H26x, UnitsStrungTogetherInOneFragmentedSPSAreTakenApart) {
    Start(kH264);
    const std::string sSlice = "6588" + std::string(800, '7');
    // The fragments claim to be one SPS, but start codes inside separate an SPS, a PPS and a
    // slice. The end fragment's 99 then belongs to the slice, the last of the three.
    Send("7c87 42001f 00000001 68ce38 00000001" + sSlice);
    Send("7c47 99", 0, kMarker);
    ASSERT_THAT(Pictures(), ElementsAre("6742001f 68ce38 " + sSlice + "99"));
    EXPECT_TRUE(pictures[0]->bIDR);
    EXPECT_EQ(ToHex(sets.sPS), "6742001f");
    EXPECT_EQ(ToHex(sets.pPS), "68ce38");
    EXPECT_THAT(events, ElementsAre("picture", "setup"));
}

TEST_F(H26x, DescribedSetsStartThePlayerOnceARun) {
    RTPDescription description = Described(Base64(kSPS) + "," + Base64(kPPS));
    Start(description);
    // An SPS from the stream does not replace the described one, as the check of
    // `GetParameterSets` shows.
    Send("6742ff");
    Send("6588", 0, kMarker);
    EXPECT_THAT(events, ElementsAre("queue " + kSPS, "queue " + kPPS, "setup", "picture"));
    EXPECT_EQ(ToHex(receiver.GetParameterSets().sPS), kSPS);
    EXPECT_THAT(statuses, ElementsAre("Media playing has started."));

    events.clear();
    description.AudioEncodingName = "G.711 PCMU";
    Start(description);
    Send("6588", 0, kMarker);
    // With sound announced as well, the player is set up only after the first picture.
    EXPECT_THAT(events, ElementsAre("queue " + kSPS, "queue " + kPPS, "picture", "setup"));

    events.clear();
    description.bUseOpenSouce = true;
    Start(description);
    Send("6588", 0, kMarker);
    EXPECT_THAT(events, ElementsAre("software " + kSPS, "picture"));
}

TEST_F(H26x, TakesEachDescribedSetForItsType) {
    const std::pair<QString, std::vector<std::string>> cases[] = {
        {Base64(kSPS) + "," + Base64(kPPS) + "," + Base64(kPPS), {"queue " + kSPS, "queue " + kPPS, "setup"}},
        {Base64(kPPS) + ",not*base64," + Base64(kSPS), {"queue " + kSPS, "queue " + kPPS, "setup"}},
        // Pictures may refer to either of two PPS.
        {Base64(kSPS) + "," + Base64(kPPS) + "," + Base64("68538e"),
         {"queue " + kSPS, "queue " + kPPS, "queue 68538e", "setup"}},
        {Base64("06050102") + "," + Base64(kSPS), {"queue " + kSPS, "setup"}},
        // An SPS that does not parse is no SPS; nor are the sets of H.265 in a description of H.264.
        {Base64("6742001f") + "," + Base64(kPPS), {}},
        {Base64(kVPS265) + "," + Base64(kSPS265) + "," + Base64(kPPS265), {}},
    };
    for (const auto& [sSets, expected] : cases) {
        events.clear();
        Start(Described(sSets));
        Send("6588", 0, kMarker);
        std::vector<std::string> wanted = expected;
        wanted.push_back("picture");
        // The described sets are queued SPS first whatever their order in the description. A
        // repeated PPS is queued once and a different one in addition; without a usable SPS
        // nothing is queued.
        EXPECT_EQ(events, wanted) << sSets.toStdString();
    }

    // Then the stream's own sets are taken, and start the player as soon as both have come.
    events.clear();
    Send(kSPS, 3600);
    Send(kPPS, 3600);
    EXPECT_THAT(events, ElementsAre("queue " + kSPS, "queue " + kPPS, "setup"));
    EXPECT_THAT(log, Contains(StartsWith("SPS has been set in AppendNALData(). iDataCount: 23\r\nStack:")));

    RTPDescription h265 = kH265;
    h265.iH264InitializationSizeMax = 0;
    // The sets are put under the wrong attributes on purpose, together with a unit that is no
    // parameter set. They must still be queued as VPS, SPS and PPS.
    h265.sprop_vps = Base64(kSPS265);
    h265.sprop_sps = Base64(kVPS265) + "," + Base64("4e01");
    h265.sprop_pps = Base64(kPPS265);
    events.clear();
    Start(h265);
    Send("2601af", 0, kMarker);
    EXPECT_THAT(events, ElementsAre("queue " + kVPS265, "queue " + kSPS265, "queue " + kPPS265, "setup", "picture"));
}

TEST_F(H26x, SetsFromTheStreamStandInForBrokenOnes) {
    RTPDescription description = kH265;
    description.sprop_vps = "QAEM";
    description.sprop_sps = "not*base64";
    description.sprop_pps = "AAAAAUQBwA==";
    description.iH264InitializationSizeMax = 0;
    Start(description);
    Send("0201d0", 0, kMarker);
    EXPECT_THAT(events, ElementsAre("picture"));
    Send("420101", 3600);
    // The described VPS and PPS were kept but held back for want of an SPS. Once one comes in the
    // stream, all three are queued in their proper order.
    EXPECT_THAT(events, ElementsAre("picture", "queue 40010c", "queue 420101", "queue 4401c0", "setup"));
}

TEST_F(H26x, AnSPSAloneSufficesOnceEnoughPicturesWait) {
    Start(kH264);
    Send("6742001f");
    for (int i = 0; i < 100; ++i) {
        // Checked before each picture, so the setup may not come until the hundredth has been
        // sent, the number that `kH264` gives as its limit.
        ASSERT_THAT(events, testing::Each("picture"));
        Send("419a", i * 3600, kMarker);
    }
    EXPECT_EQ(events.back(), "setup");
    EXPECT_THAT(log, Contains("Obtained SPS, but no PPS. "));
}

TEST_F(H26x, ANewRunForgetsTheOldOne) {
    Start(kH264);
    Send("6742001f", 900'000);
    Send("419a", 990'000);
    EXPECT_TRUE(receiver.HasReceivedRTP());

    Start(kH264);
    EXPECT_FALSE(receiver.HasReceivedRTP());
    // Puts the new run's sequence numbers behind those of the old one. If the receiver still
    // remembered these, it would take the packets for late ones.
    iSequence -= 50;
    Send("67640028", 77);
    Send("6588", 77, kMarker);
    ASSERT_THAT(Pictures(), ElementsAre("67640028 6588"));
    EXPECT_EQ(pictures[0]->ulStreamTime, 0u);
    EXPECT_EQ(ToHex(sets.sPS), "67640028");
}

TEST_F(H26x, MeasuresTheFrameRateAndMissesAnnouncedAudio) {
    RTPDescription description = kH264;
    description.iAudioPayloadtype = 0;
    Start(description);
    for (int i = 0; i < 200; ++i) {
        Send("419a", i * 3600);
        Send("4140", i * 3600, kMarker);
        // Gives the pictures one gap of 149 ms and then steady ones of 40 ms.
        now += i == 0 ? 149ms : 40ms;
    }
    const RTPStatistics& statistics = receiver.Statistics();
    // Over the whole run the rate would be about 24.7, outside the tolerance, so the long first
    // gap must no longer count.
    EXPECT_NEAR(statistics.fFrameRate, 25, 0.05);
    // 200 pictures have 199 gaps between them: 198 of 40 ms in the slot below 100 ms and the one
    // of 149 ms in the next.
    EXPECT_EQ(statistics.completedFrameIntervas100MS[0], 198);
    EXPECT_EQ(statistics.completedFrameIntervas100MS[1], 1);
    EXPECT_EQ(statistics.completedFrameIntervas100MS[19], 1);
    EXPECT_EQ(statistics.VideoTimeStampQueue.size(), 10u);
    EXPECT_THAT(statuses, ElementsAre(HasSubstr("No audio data have been received")));
}
