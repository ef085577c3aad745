#include "playback/HMediaStreamSource.h"

#include <map>

#include <gmock/gmock.h>

#include "playback/PresentationClock.h"
#include "support/Playback.h"
#include "support/Wait.h"

namespace {

VideoSample Coded(std::uint64_t ulMS, bool bKey = false) {
    return MakeVideoSample(VideoEncoding::H264, bKey ? "\x65." : "\x41.", ulMS);
}

class HMediaStreamSourceTest : public testing::Test {
protected:
    std::vector<long> VideoTimes(int iCount) {
        std::vector<long> times;
        while (iCount-- > 0) times.push_back(source.ReportVideoSample({})->Timestamp.count());
        return times;
    }

    QString sLog;
    HMediaStreamSource source{{[this](const QString& sText) { sLog += sText + '\n'; }, {}},
                              QUrl("rtsp://user:secret@camera/live")};
};

TEST_F(HMediaStreamSourceTest, StepsFollowTheStreamButNeverBackOrFar) {
    for (const int iMS : {5000, 5040, 9000, 8000, 8033}) {
        source.qVideoSamples.Enqueue(Coded(iMS));
        static const std::map<int, long> expected{{5000, 300}, {5040, 340}, {9000, 640}, {8000, 940}, {8033, 973}};
        EXPECT_EQ(VideoTimes(1)[0], expected.at(iMS));
    }
}

TEST_F(HMediaStreamSourceTest, StepsAreHalvedWhileMuchIsQueued) {
    for (int i = 0; i <= 40; ++i) source.qVideoSamples.Enqueue(Coded(i * 40));
    EXPECT_THAT(VideoTimes(5), testing::ElementsAre(0, 20, 40, 80, 120));
}

TEST_F(HMediaStreamSourceTest, H265SeiNeverReachesTheDecoder) {
    source.InitializeVideo({VideoEncoding::H265, {}});
    source.qVideoSamples.Enqueue(MakeVideoSample(VideoEncoding::H265, QByteArray::fromHex("500155"), 0));
    source.qVideoSamples.Enqueue(MakeVideoSample(VideoEncoding::H265, QByteArray::fromHex("4e0155000001260177"), 0));
    EXPECT_THAT(source.ReportVideoSample({})->bytes, testing::ElementsAre(0, 0, 0, 1, 0x26, 1, 0x77));
}

TEST_F(HMediaStreamSourceTest, AudioIsDroppedOnlyWhenManySamplesSpanMuchTime) {
    source.InitializeAudio(AudioEncodingProperties::CreatePcm(8000, 1, 8));
    for (int i = 0; i < 12; ++i) source.qAudioSamples.Enqueue(MakeAudioSample(QByteArray(1, char(i)), 1000 + i * 400));
    EXPECT_EQ(source.ReportAudioSample({})->bytes[0], 1);
    EXPECT_TRUE(source.AudioSampleRendered());
    const auto next = source.ReportAudioSample({});
    EXPECT_EQ(next->bytes[0], 2);
    EXPECT_EQ(next->Timestamp, 400ms);
    EXPECT_TRUE(source.GetDebugInfo().contains("Audio Sample Queue Length:9\r\nSkipped audio packets: 1\r\n"));
}

TEST_F(HMediaStreamSourceTest, DisposalEndsAWaitingRequestAndSilencesTheClose) {
    int iClosed = 0;
    source.InitializeVideo({});
    source.VideoStarting();
    source.SetOnAbnormalMediaStreamClose([&] { ++iClosed; });
    std::jthread request([this] { EXPECT_FALSE(source.ReportVideoSample({})); });
    for (int i = 0; i < 2; ++i) source.VideoClosed(HMediaStreamSource::ClosedReason::UnknownError);
    request.join();
    EXPECT_EQ(iClosed, 1);
    EXPECT_TRUE(sLog.contains("Reason: UnknownError bDisposed:False\r\nrtsp://camera/live"));
    EXPECT_FALSE((sLog + source.GetDebugInfo()).contains("secret"));
}

TEST(VideoSampleQueue, StaysShortAndDecodable) {
    const struct {
        std::set<int> keys;
        int iPictures;
        int iLeft;
    } cases[] = {
        {{10}, 64, 64},    // not yet too long
        {{10}, 65, 55},    // cut back to the key picture
        {{0}, 99, 0},      // its only key picture went, and with it all that depend on it
        {{0, 90}, 99, 9},  // up to the next
        {{}, 200, 200},    // nowhere to cut
        {{}, 600, 87},     // but not without end, nor silent for ever
    };
    for (const auto& [keys, iPictures, iLeft] : cases) {
        VideoSampleQueue queue;
        for (int i = 0; i < iPictures; ++i) queue.EnqueuePicture(Coded(i * 40, keys.contains(i)));
        EXPECT_EQ(queue.Count(), iLeft) << iPictures;
    }
}

TEST(VideoSampleQueue, AfterACutTheLeadingPicturesOfAnH265KeyPictureThatReferBackGoToo) {
    // k: a CRA picture, r: a leading picture that refers back past it, d: one that does not, t: any other.
    const std::map<char, std::uint8_t> types{{'k', 21}, {'r', 8}, {'d', 7}, {'t', 1}};
    const std::string sFull = "k" + std::string(63, 't');
    const struct {
        std::string sPictures;
        std::string sLeft;
    } cases[] = {
        {sFull + "krrdrt", "kdt"},                      // they come after the cut
        {"k" + std::string(60, 't') + "krrt", "kt"},    // they were queued before it
        {"kttkrrtrt", "kttkrrtrt"},                     // nothing was cut, and they can be decoded
        {sFull + std::string(40, 't') + "krrt", "kt"},  // everything went, up to the next key picture
        {sFull + "kttrt", "kttrt"},                     // one after another picture is no leading picture
    };
    for (const auto& [sPictures, sLeft] : cases) {
        VideoSampleQueue queue;
        queue.SetEncoding(VideoEncoding::H265);
        for (const char c : sPictures) {
            auto sample = std::make_shared<SliceDataVideo>();
            sample->bIDR = c == 'k';
            sample->byteNALType = types.at(c);
            queue.EnqueuePicture(std::move(sample));
        }
        std::string sQueued;
        while (queue.Count() > 0) {
            const std::uint8_t byteType = queue.Dequeue({})->sample->byteNALType;
            sQueued += std::ranges::find(types, byteType, [](const auto& type) { return type.second; })->first;
        }
        EXPECT_EQ(sQueued, sLeft) << sPictures;
    }
}

TEST(PresentationClock, SpreadsABurstAndThenGivesUpTheLag) {
    PresentationClock clock;
    const PresentationClock::TimePoint start(1h);
    EXPECT_EQ(clock.Schedule(300ms, start, 1), start);

    auto previous = start;
    for (int i = 1; i <= 50; ++i) {
        const auto due = clock.Schedule(300ms + i * 40ms, start, 1);
        EXPECT_GT(due, previous);
        EXPECT_LE(due, start + PresentationClock::kMaxHold);
        previous = due;
    }
    for (int i = 1; i <= 50; ++i) previous = clock.Schedule(2300ms + i * 40ms, start + i * 40ms, 1);
    EXPECT_LT(previous - (start + 2s), 1ms);
}

TEST(PresentationClock, ACameraClockThatRunsFastBuildsNoLag) {
    PresentationClock clock;
    const PresentationClock::TimePoint start(1h);
    for (int i = 0; i < 100'000; ++i)
        ASSERT_LT(clock.Schedule(i * 41ms, start + i * 40ms, 1) - (start + i * 40ms), 10ms);
}

}  // namespace
