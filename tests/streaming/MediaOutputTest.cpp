#include "streaming/MediaOutput.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "platform/Async.h"
#include "playback/HMediaStreamSource.h"
#include "playback/MediaPlayer.h"
#include "support/Playback.h"
#include "support/Wait.h"

namespace {

/// Whether FFmpeg is to be as it is on a system whose libraries were built without an H.265 decoder.
std::atomic<bool> bWithoutHEVC = false;

}  // namespace

// Takes the place of FFmpeg's own, for the whole program.
extern "C" const AVCodec* avcodec_find_decoder(AVCodecID id) {
    using Find = const AVCodec* (*)(AVCodecID);
    static const auto find = reinterpret_cast<Find>(dlsym(RTLD_NEXT, "avcodec_find_decoder"));
    return bWithoutHEVC && id == AV_CODEC_ID_HEVC ? nullptr : find(id);
}

namespace {

/// Ten pictures of one colour, the first a key picture, with their parameter sets taken out as a camera may do.
struct Clip {
    Clip(VideoEncoding encoding, const QString& sColor, const QString& sSize = "64x64") : sets{encoding} {
        const bool bH264 = encoding == VideoEncoding::H264;
        const std::map<int, std::vector<std::uint8_t>*> places{
            {bH264 ? -1 : 32, &sets.vPS}, {bH264 ? 7 : 33, &sets.sPS}, {bH264 ? 8 : 34, &sets.pPS}};
        for (const auto& coded : EncodePictures(bH264 ? "h264" : "hevc", "color=" + sColor + ":d=0.4:s=" + sSize)) {
            auto& picture = pictures.emplace_back(*MakeVideoSample(encoding, coded, 0));
            std::erase_if(picture.queueData, [&](const DataPacket& piece) {
                const auto unit = piece.bytes().subspan(4);
                const auto place = places.find(NALType(encoding, unit[0]));
                if (place != places.end()) place->second->assign(unit.begin(), unit.end());
                return place != places.end();
            });
        }
    }

    ParameterSets sets;
    std::vector<SliceDataVideo> pictures;
};

class MediaOutputTest : public testing::Test {
protected:
    void Start(bool bUseOpenSouce = false, bool bMuted = false) {
        output.emplace(
            MediaOutput::Targets{QUrl("rtsp://user:secret@camera/live"), canvas, video, audio, bUseOpenSouce, bMuted},
            MediaOutput::Listener{.AddLog =
                                      [this](const QString& sText) {
                                          const std::scoped_lock lock(mutex);
                                          sLog += sText + '\n';
                                      },
                                  .IsPaused = [this] { return bPause.load(); },
                                  .ShowStatus = [this](const QString& sText, bool) { sStatus = sText; },
                                  .OnVideoPlayStarted = [this] { bStarted = true; },
                                  .OnPictureSize = [this](QSize newSize) { size = newSize; },
                                  .SetShowStatus = [this](bool bShow) { bShowStatus = bShow; }});
        output->InitializeMediaElements();
        output->SetAudioFormat({"G.711 PCMU", WaveFormatEx{1, 1, 8000, 16'000, 2, 16}, {}});
    }

    void Feed(const Clip& clip, int iStepMS = 40) {
        for (SliceDataVideo picture : clip.pictures) {
            picture.uTimeStampTick = (ulMS += iStepMS) * kTicksPerMS;
            output->QueueVideo(std::make_shared<SliceDataVideo>(picture));
        }
    }

    void Play(const Clip& clip) {
        output->QueueParameterSets(clip.sets.ToSamples(0));
        Feed(clip);
        output->SetupMediaElement(clip.sets);
    }

    void FeedSound(int iCount, int iStepMS) {
        while (iCount-- > 0) output->QueueAudio(MakeAudioSample(MakeTone(500, 8000, 1), ulMS += iStepMS));
    }

    bool Shows(const QString& sColor) {
        return WaitFor([&] { return ColorOf(canvas->LastPicture()) == sColor; });
    }

    qsizetype Logged(const QString& sText) {
        const std::scoped_lock lock(mutex);
        return sLog.count(sText);
    }

    std::mutex mutex;
    QString sLog;
    QString sStatus;
    std::atomic<bool> bPause = false;
    bool bStarted = false;
    std::optional<bool> bShowStatus;
    QSize size;
    std::uint64_t ulMS = 0;
    Loudspeaker speaker;
    std::shared_ptr<VideoCanvas> canvas = std::make_shared<VideoCanvas>();
    std::shared_ptr<MediaPlayer> video = std::make_shared<MediaPlayer>(canvas);
    std::shared_ptr<MediaPlayer> audio = std::make_shared<MediaPlayer>();
    std::optional<MediaOutput> output;
};

TEST_F(MediaOutputTest, PlaysPictureAndSoundAndThenAnotherRun) {
    Start();
    Play(Clip(VideoEncoding::H264, "red", "96x54"));
    FeedSound(1, 1000);
    EXPECT_TRUE(bStarted);
    EXPECT_EQ(size, QSize(96, 54));
    EXPECT_TRUE(Shows("red"));
    ASSERT_TRUE(WaitFor([&] { return speaker.Seconds() > 0.5; }));
    EXPECT_NEAR(speaker.Hertz(), 500, 2);

    output->InitializeMediaElements();
    Play(Clip(VideoEncoding::H265, "blue"));
    EXPECT_TRUE(Shows("blue"));
    EXPECT_EQ(size, QSize(64, 64));
    EXPECT_EQ(Logged("secret"), 0);
}

TEST_F(MediaOutputTest, AStalledVideoIsRebuiltFromItsLastKeyPictureUnlessPaused) {
    bPause = true;
    Start();
    const Clip clip(VideoEncoding::H264, "red");
    Play(clip);
    Feed(clip, 1000);
    RunFor(700ms);
    EXPECT_EQ(video->PlaybackState(), MediaPlaybackState::Paused);
    EXPECT_EQ(output->QueuedVideoCount(), 0);
    EXPECT_FALSE(canvas->LastPicture());
    EXPECT_EQ(Logged("Reinitializing"), 0);

    bPause = false;
    EXPECT_TRUE(Shows("red"));
    EXPECT_EQ(Logged("Large video gap (s): 10.4  qH26xVideoSamples size: 21"), 1);
}

TEST_F(MediaOutputTest, AnAudioBacklogSpeedsThePlayerUpAndALargeOneRebuildsIt) {
    Start();
    output->SetupMediaElementAudioOnly();
    FeedSound(6, 600);
    EXPECT_TRUE(WaitFor([&] { return audio->PlaybackRate() > 1; }));
    FeedSound(5, 5000);
    EXPECT_TRUE(WaitFor([&] { return Logged("rtsp://camera/live  4-second audio gap") == 1; }));
    EXPECT_EQ(audio->PlaybackRate(), 1);
    EXPECT_EQ(audio->PlaybackState(), MediaPlaybackState::Playing);
}

TEST_F(MediaOutputTest, TheQueueOfAPausedAudioPlayerIsLimitedAndNoStall) {
    Start(false, true);
    output->SetupMediaElementAudioOnly();
    EXPECT_FALSE(audio->HasSource());

    Start();
    output->SetupMediaElementAudioOnly();
    audio->Pause();
    FeedSound(34, 200);
    RunFor(700ms);
    EXPECT_EQ(output->GetSummary().iDroppedAudioPacketsCount, 4);
    EXPECT_EQ(Logged("audio gap"), 0);
}

TEST_F(MediaOutputTest, SoundThatCannotBePlayedLeavesTheVideoAlone) {
    Start();
    for (const QString sName : {"Unknown", "G.711 PCMA"}) {
        output->SetAudioFormat({sName, WaveFormatEx{1, 1, 0, 0, 2, 16}, {}});
        output->SetupMediaElementAudioOnly();
    }
    EXPECT_EQ(Logged("Unhandled audio type: Unknown.  Likely no audio for this stream."), 1);
    Play(Clip(VideoEncoding::H264, "red"));
    EXPECT_TRUE(Shows("red"));
    EXPECT_FALSE(audio->HasSource());
}

TEST_F(MediaOutputTest, AStreamThatCannotBeDecodedIsRebuiltAndSaysSo) {
    SetTimeScale(0.01);
    const std::tuple<VideoEncoding, const char*, const char*> cases[] = {{VideoEncoding::H265, "H.265", "red"},
                                                                         {VideoEncoding::H264, "H.264", "blue"}};
    for (const auto& [encoding, sCodec, sColor] : cases) {
        Start();
        sStatus.clear();
        const int iRebuilt = Logged("Reinitializing MPE upon OnAbnormalMediaStreamClose.");
        Clip clip(encoding, sColor);
        const auto pPS = std::exchange(clip.sets.pPS, {});
        Play(clip);
        Feed(clip);
        Feed(clip);
        ASSERT_TRUE(WaitFor([&] { return Logged("Reinitializing MPE upon OnAbnormalMediaStreamClose.") > iRebuilt; }));
        EXPECT_TRUE(sStatus.startsWith(QString("This %1 video stream could not be decoded.").arg(sCodec)));
        EXPECT_FALSE(Utility::IsPopupOpen());
        EXPECT_FALSE(Utility::GetOrSetDefaultSettingValue(Settings::HAS_SHOWN_HEVC_WARNING_KEY, false));

        clip.sets.pPS = pPS;
        output->QueueParameterSets(clip.sets.ToSamples(0));
        Feed(clip);
        EXPECT_TRUE(Shows(sColor));
    }
}

TEST_F(MediaOutputTest, AnFfmpegWithoutH265AdvisesOnceAndThenInTheStatus) {
    SetTimeScale(0.01);
    PCLUtility::StartLogging();
    bWithoutHEVC = true;
    Start();
    Play(Clip(VideoEncoding::H265, "red"));
    ASSERT_TRUE(WaitFor([&] { return Logged("Reinitializing MPE upon OnAbnormalMediaStreamClose.") >= 3; }));
    EXPECT_EQ(sStatus,
              "Video codec keeps shutting down this H.265 video stream.  FFmpeg libraries with an H.265 decoder may "
              "help.  Please feel free to send us the debugging log for diagnosis.");
    EXPECT_TRUE(Utility::GetOrSetDefaultSettingValue(Settings::HAS_SHOWN_HEVC_WARNING_KEY, false));
    EXPECT_EQ(PCLUtility::GetLog().count("those in use cannot decode H.265"), 1) << "the dialog, only the first time";
    EXPECT_GE(Logged("FFmpeg libraries with an H.265 decoder may help." + NL + "rtsp://camera/live"), 2);

    bWithoutHEVC = false;
    Start();
    Play(Clip(VideoEncoding::H265, "blue"));
    EXPECT_TRUE(Shows("blue"));
}

TEST_F(MediaOutputTest, AnUnreadableSpsIsShownAndStartsNothing) {
    Start();
    output->SetupMediaElement({VideoEncoding::H264, {}, {0x67, 0x42}, {}});
    EXPECT_TRUE(sStatus.startsWith("Error in initializing streaming decoder:"));
    EXPECT_FALSE(bStarted);
}

TEST_F(MediaOutputTest, TheSoftwarePathDecodesAlsoWhilePaused) {
    Start(true);
    const Clip red(VideoEncoding::H265, "red", "96x64");
    output->InitializeOpenSource(red.sets);
    EXPECT_EQ(sStatus, "Media playing has started with open-source decoder.");
    Feed(red);
    EXPECT_TRUE(Shows("red"));
    EXPECT_TRUE(WaitFor([&] { return size == QSize(96, 64); }));
    EXPECT_FALSE(video->HasSource());
    EXPECT_TRUE(audio->HasSource());

    bPause = true;
    Feed(Clip(VideoEncoding::H265, "blue", "96x64"));
    EXPECT_TRUE(WaitFor([&] { return ColorOf(output->bgraLast()) == "blue"; }));
    EXPECT_EQ(ColorOf(canvas->LastPicture()), "red");
}

TEST_F(MediaOutputTest, ABadJpegIsNamedUntilTheNextGoodOne) {
    Start();
    output->RenderJPEGAsync("no picture");
    ASSERT_TRUE(WaitFor([&] { return bShowStatus == true; }));
    EXPECT_TRUE(sStatus.startsWith("The picture cannot be decoded."));
    output->RenderJPEGAsync(EncodeJpeg("blue"));
    EXPECT_TRUE(WaitFor([&] { return bShowStatus == false; }));
    EXPECT_TRUE(Shows("blue"));
}

}  // namespace
