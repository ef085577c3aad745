#include "playback/MediaPlayer.h"

#include <gtest/gtest.h>

#include "playback/HMediaStreamSource.h"
#include "support/Playback.h"
#include "support/Wait.h"

namespace {

class MediaPlayerTest : public testing::Test {
protected:
    void PlayVideo() {
        source->InitializeVideo({VideoEncoding::H264, {}});
        player.SetSource(source);
        player.Play();
    }

    void Feed(const QString& sColor, int iBFrames = 0) {
        for (const auto& coded : EncodePictures("h264", "color=" + sColor + ":s=64x48:d=0.4", 1, iBFrames)) {
            source->qVideoSamples.EnqueuePicture(MakeVideoSample(VideoEncoding::H264, coded, ulMS += 40));
        }
    }

    bool Shows(const QString& sColor) {
        return WaitFor([&] { return ColorOf(canvas->LastPicture()) == sColor && source->qVideoSamples.Count() == 0; });
    }

    /// Plays the samples as a camera would send them: never far ahead of the player.
    void PlayAudio(const AudioEncodingProperties& properties, const std::vector<QByteArray>& samples) {
        source->InitializeAudio(properties);
        const double dRate = player.PlaybackRate();
        player.SetSource(source);
        player.SetPlaybackRate(dRate);
        player.Play();
        for (const auto& sample : samples) {
            source->qAudioSamples.Enqueue(MakeAudioSample(sample, ulMS += 100));
            ASSERT_TRUE(WaitFor([&] { return source->qAudioSamples.Count() == 0; }));
        }
    }

    void PlayTone() {
        PlayAudio(AudioEncodingProperties::CreatePcm(8000, 1, 16), std::vector(6, MakeTone(500, 8000, 0.1)));
    }

    std::uint64_t ulMS = 0;
    std::shared_ptr<VideoCanvas> canvas = std::make_shared<VideoCanvas>();
    std::shared_ptr<HMediaStreamSource> source =
        std::make_shared<HMediaStreamSource>(HMediaStreamSource::Owner(), QUrl());
    MediaPlayer player{canvas};
};

TEST_F(MediaPlayerTest, PausesResumesAndKeepsItsLastPicture) {
    EXPECT_EQ(player.PlaybackState(), MediaPlaybackState::None);
    PlayVideo();
    Feed("red");
    ASSERT_TRUE(Shows("red"));

    player.Pause();
    Feed("blue", 2);
    RunFor(200ms);
    EXPECT_EQ(player.PlaybackState(), MediaPlaybackState::Paused);
    EXPECT_EQ(ColorOf(canvas->LastPicture()), "red");
    player.Play();
    ASSERT_TRUE(Shows("blue"));

    player.Dispose();
    PlayVideo();
    Feed("lime");
    RunFor(200ms);
    EXPECT_EQ(player.PlaybackState(), MediaPlaybackState::None);
    EXPECT_EQ(ColorOf(canvas->LastPicture()), "blue");
}

TEST_F(MediaPlayerTest, PcmKeepsItsPitchAndFollowsTheVolume) {
    const Loudspeaker speaker;
    player.SetVolume(0.5);
    PlayTone();
    EXPECT_NEAR(speaker.Hertz(), 500, 2);
    EXPECT_NEAR(std::ranges::max(PcmOf(speaker.Heard())), 5000, 200);
}

TEST_F(MediaPlayerTest, AHigherRateShortensTheSound) {
    const Loudspeaker speaker;
    player.SetPlaybackRate(2);
    PlayTone();
    EXPECT_NEAR(speaker.Hertz(), 1000, 4);
}

TEST_F(MediaPlayerTest, AMutedPlayerTakesItsSamplesInSilence) {
    const Loudspeaker speaker;
    player.SetIsMuted(true);
    PlayTone();
    EXPECT_EQ(speaker.Seconds(), 0);
}

TEST_F(MediaPlayerTest, RunsWithoutASoundDevice) {
    PlayTone();
    EXPECT_TRUE(WaitFor([&] { return source->iCurrentAudioPresentationTimeMS() == 500; }));
}

TEST_F(MediaPlayerTest, AacIsDecodedByItsConfigurationAndADamagedFrameIsSkipped) {
    const QByteArray adts = RunFfmpeg("-f lavfi -i sine=700:r=16000:d=0.8 -ac 2 -f adts -");
    std::vector<QByteArray> frames{QByteArray(40, '\x7E')};
    for (auto rest = BytesOf(adts); !rest.empty();) {
        const int iLength = (rest[3] & 3) << 11 | rest[4] << 3 | rest[5] >> 5;
        frames.emplace_back(reinterpret_cast<const char*>(rest.data()) + 7, iLength - 7);
        rest = rest.subspan(iLength);
    }
    const Loudspeaker speaker;
    PlayAudio(AudioEncodingProperties::CreateAac(8000, 1, {0x14, 0x10}), frames);  // AAC-LC, 16 kHz, stereo
    EXPECT_NEAR(speaker.Hertz(), 700, 5);
}

}  // namespace
