#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "playback/MediaComposition.h"
#include "playback/MediaFilePlayer.h"
#include "playback/Thumbnail.h"
#include "support/Paths.h"
#include "support/Playback.h"
#include "support/Wait.h"

namespace {

QString Make(const QString& sName, const QString& sArguments) {
    RunFfmpeg("-f lavfi -i " + sArguments + " \"file:" + TempPath(sName) + '"');
    return TempPath(sName);
}

QString MakeVideo(const QString& sSource = "testsrc2=d=2") {
    return Make("video.mp4", sSource + " -pix_fmt yuv420p -preset ultrafast");
}

MediaComposition Compose(const QString& sVideo, const QString& sAudio) {
    return {Await(MediaClip::CreateFromFileAsync(sVideo)), Await(BackgroundAudioTrack::CreateFromFileAsync(sAudio))};
}

template <typename T>
ErrorKind FailureOf(Task<T> task) {
    try {
        Await(std::move(task));
    } catch (const Error& ex) {
        return ex.Kind();
    }
    ADD_FAILURE() << "It did not fail.";
    return ErrorKind::Other;
}

TEST(MediaComposition, CopiesTheVideoAndAddsTheSoundUpToItsEnd) {
    const QString sVideo = MakeVideo();
    const QString sMerged = TempPath("merged.mp4");
    const auto packetsOf = [](const QString& sFile) { return RunFfmpeg("-i " + sFile + " -map v -c copy -f md5 -"); };
    for (const auto& [sSound, dSeconds] : {std::pair{"sine=600:r=8000:d=5", 2.0}, {"sine=600:r=9000:d=1 -ac 2", 1.0}}) {
        const auto composition = Compose(sVideo, Make("sound.wav", sSound));
        EXPECT_NEAR(composition.Clip.OriginalDuration.count(), 2, 0.001);
        ASSERT_TRUE(Await(Utility::RenderToFile(composition, sMerged)));

        EXPECT_EQ(RunFfprobe("-count_frames -select_streams v -show_entries stream=nb_read_frames " + sMerged), "50");
        EXPECT_EQ(packetsOf(sMerged), packetsOf(sVideo));
        EXPECT_EQ(RunFfprobe("-select_streams a -show_entries stream=codec_name " + sMerged), "aac");
        const QByteArray abPCM = RunFfmpeg("-i " + sMerged + " -ac 1 -ar 48000 -f s16le -");
        EXPECT_NEAR(MeasureTone(abPCM, 48'000), 600, 3);
        EXPECT_NEAR(abPCM.size() / 96'000.0, dSeconds, 0.13);
    }
}

TEST(MediaComposition, MayReplaceItsOwnVideoAndTakesAWavWithoutSound) {
    const QString sVideo = MakeVideo();
    const QString sAudio = Make("sound.wav", "sine=r=8000:d=1 -bitexact");
    ASSERT_TRUE(QFile::resize(sAudio, 44));
    Await(Compose(sVideo, sAudio).RenderToFileAsync(sVideo));
    EXPECT_EQ(RunFfprobe("-count_frames -select_streams v -show_entries stream=nb_read_frames " + sVideo), "50");
}

TEST(MediaComposition, AFailedWriteLeavesNoFile) {
    const auto composition = Compose(MakeVideo(), Make("sound.wav", "sine=d=1"));
    ASSERT_TRUE(QDir().mkdir(TempPath("out")));
    // Only the soft limit, so that the tests after this one in the same process can write again.
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20'000, original.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_THROW(Await(composition.RenderToFileAsync(TempPath("out/merged.mp4"))), Error);
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(QDir(TempPath("out")).isEmpty());
    EXPECT_FALSE(Await(Utility::RenderToFile(composition, TempPath("missing/merged.mp4"))));
}

TEST(MediaFiles, OnlyMediaFilesAreRead) {
    const QString sVideo = MakeVideo();
    QFile list(TempPath("list.mp4"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    list.write("ffconcat version 1.0\nfile video.mp4\n");

    EXPECT_EQ(FailureOf(GetThumbnailAsync(list.fileName(), 300)), ErrorKind::InvalidData);
    EXPECT_EQ(FailureOf(MediaClip::CreateFromFileAsync("concat:" + sVideo)), ErrorKind::NotFound);
    EXPECT_EQ(FailureOf(BackgroundAudioTrack::CreateFromFileAsync(sVideo)), ErrorKind::InvalidData);
}

TEST(Thumbnail, IsThePictureReducedButNeverEnlarged) {
    const QImage video = Await(GetThumbnailAsync(Make("a:b.mp4", "color=red:s=1280x720:d=0.04 -pix_fmt yuv420p"), 600));
    EXPECT_EQ(video.size(), QSize(600, 337));
    EXPECT_EQ(ColorName(video.pixelColor(300, 100)), "red");

    const QImage photo = Await(GetThumbnailAsync(Make("100%d.jpg", "color=blue:s=200x100 -frames:v 1 -f mjpeg"), 300));
    EXPECT_EQ(photo.size(), QSize(200, 100));
    EXPECT_EQ(ColorName(photo.pixelColor(100, 50)), "blue");
}

TEST(MediaFilePlayer, PlaysPictureAndSoundToTheEnd) {
    const QString sFile =
        Make("film.mp4",
             "color=red:s=64x64:d=1,drawbox=c=blue:t=fill:enable='gt(t,0.5)' -f lavfi -i sine=800:d=1 "
             "-pix_fmt yuv420p -c:v libx265 -x265-params log-level=error");
    const Loudspeaker speaker;
    const auto canvas = std::make_shared<VideoCanvas>();
    const auto player = Await(MediaFilePlayer::OpenAsync(sFile, canvas));
    EXPECT_TRUE(WaitFor([&] { return ColorOf(canvas->LastPicture()) == "blue" && speaker.Seconds() > 0.2; }));
    EXPECT_NEAR(speaker.Hertz(), 800, 5);
}

}  // namespace
