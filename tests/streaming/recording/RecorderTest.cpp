// The recorder, fed much faster than a camera would.

#include <gmock/gmock.h>
#include <QFileInfo>

#include "codec/NALUnit.h"
#include "core/Log.h"
#include "mp4/TranscodeMP4.h"
#include "platform/Async.h"
#include "streaming/recording/Recorder.h"
#include "support/CodedStream.h"
#include "support/ExpectedReports.h"
#include "support/SmallDisk.h"
#include "support/Wait.h"

namespace {

// 40 ms on the 90 kHz clock of the video's timestamps: 0.04 x 90,000 = 3600.
constexpr std::uint64_t kPictureTicks = 3600;

// Drives a recorder by a clock of its own, `now`, which `Feed` moves on by 40 ms a picture, so
// minutes of stream pass in moments. The files are still written for real and in the background. A
// test shapes its camera by replacing `timeOf`, `isKeyFrame` and `refersBack` before it feeds.
class Recording : public testing::Test {
protected:
    /// The camera connects, or connects again: its numbers and times start at 0.
    void Connect(const CodedStream& next) {
        stream = next;
        recorder->RestartStream();
        recorder->SetParameterSets(next.format.video);
        recorder->SetAudioFormat(next.format.audio);
        // Only the camera's numbering starts again. `now` runs on, as the wall clock does when a
        // camera reconnects.
        iNextPicture = iNextSound = 0;
    }

    void ConnectWithG711() {
        // The format describes 16-bit samples: 8000 x 2 = 16,000 bytes a second, or 640 bytes for
        // the 40 ms of one `tone`.
        CodedStream withG711;
        withG711.format.audio = {
            .AudioEncodingCommonName = "G.711 A-law",
            .ClockRateAudioHZ = 8000,
            .Wfx = {.Channels = 1, .SamplesPerSec = 8000, .AvgBytesPerSec = 16'000, .BitsPerSample = 16}};
        Connect(withG711);
    }

    /// So many picture intervals pass.
    void Feed(int iCount, bool bVideo = true) {
        // Numbering and clock carry on from one call to the next, so `Feed(60)` and `Feed(43)`
        // send pictures 0 to 59 and then 60 to 102.
        for (const int iEnd = iNextPicture + iCount; iNextPicture < iEnd; ++iNextPicture, now += 40ms) {
            if (bVideo) {
                auto picture = *stream->Picture(iNextPicture, timeOf(iNextPicture));
                // Works on a copy of the picture. The hook can only take the key frame mark away,
                // never give it to a picture that has none. By itself the stream has a key frame
                // at every tenth picture, which many of the expected numbers rest on.
                picture.bIDR = picture.bIDR && isKeyFrame(iNextPicture);
                if (refersBack(iNextPicture)) picture.byteNALType = H265::NAL_RASL_N;
                recorder->AddVideo(std::make_shared<SliceDataVideo>(picture));
            }
            // An AAC frame holds 1024 samples and a picture lasts 640 at 16 kHz, so a frame is
            // sent once the pictures have reached its start: frame 0 with picture 0, frame 1
            // (1024) with picture 2 (1280).
            if (stream->format.audio.IsAAC()) {
                while (iNextSound * 1024 <= iNextPicture * 640) recorder->AddAudio(stream->Sound(iNextSound++));
            } else if (stream->format.audio.ClockRateAudioHZ > 0) {
                // The one shared sample is added each time, so its use count tells how many of
                // them the recorder still holds.
                recorder->AddAudio(tone);
            }
        }
    }

    // A failed ASSERT in here leaves only this function; the test that called it goes on, with the
    // failure noted.
    void Start() {
        const auto file = std::make_shared<MP4::FragmentedFile>(sBackup);
        ASSERT_TRUE(Await(Utility::StartFragmentedMP4(file, recorder->Format())));
        ASSERT_TRUE(recorder->StartRecording(file));
    }

    // Finishing takes two calls: the first writes what is left, the second makes the recorder idle
    // again. The second is made even when the first reports a failure.
    bool Finish() {
        const bool bFinished = Await(recorder->StartFinishingRecordingAsync());
        recorder->FinishRecording();
        return bFinished;
    }

    void FinishAndRebuild() {
        ASSERT_TRUE(Finish());
        ASSERT_TRUE(Await(MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(sBackup, sFinal)));
    }

    // Needed before a test looks at a file while the recording still runs, as fragments are
    // written in the background.
    static void AwaitWrites() { Await(PendingWork::AllDoneAsync()); }

    /// Both files play, and hold just these pictures.
    void ExpectPictures(const QStringList& hashes) {
        for (const QString& sPath : {sBackup, sFinal}) {
            EXPECT_TRUE(Plays(sPath)) << sPath.toStdString();
            EXPECT_EQ(PictureHashes(sPath), hashes) << sPath.toStdString();
        }
    }

    // Counts in the rebuilt file, so it needs `FinishAndRebuild` first.
    int RecordedCount() const { return static_cast<int>(PacketsOf(sFinal).size()); }

    std::function<std::uint64_t(int)> timeOf = [](int i) { return i * kPictureTicks; };
    std::function<bool(int)> isKeyFrame = [](int) { return true; };
    /// Leading pictures of the key frame before them that refer back past it, as an H.265 camera labels them.
    std::function<bool(int)> refersBack = [](int) { return false; };
    std::optional<CodedStream> stream;
    int iNextPicture = 0;
    int iNextSound = 0;
    // 0.04 s of 500 Hz are exactly 20 periods, so repeated pieces join without a jump.
    const QByteArray abTone = MakeTone(500, 8000, 0.04);
    const Sample tone =
        std::make_shared<SliceData>(SliceData{.queueData = {DataPacket({abTone.begin(), abTone.end()})}});

    // Starts at an hour, so a test can turn it back without going below zero.
    std::chrono::steady_clock::time_point now{1h};
    QString sBackup = TempPath("Yard_backup.mp4");
    QString sFinal = TempPath("Yard.mp4");
    const std::shared_ptr<DebugLogger> log = std::make_shared<DebugLogger>("test");
    // Declared last because it is built from `log` and reads `now` through the lambda. Being
    // optional, it can be replaced or destroyed in the midst of a test.
    std::optional<Recorder> recorder{std::in_place, log, [this] { return now; }};
};

}  // namespace

TEST_F(Recording, BeginsWithThePreBufferAndMissesNothingWhereItWasStarted) {
    Connect(CodedStream({.iSlices = 4}).WithAAC());
    Feed(507);
    Start();
    Feed(500);
    FinishAndRebuild();

    const int iCount = RecordedCount();
    // The pre-buffer adds about 5 s, which is 125 pictures, and its start shifts with the key
    // frames.
    EXPECT_NEAR(iCount, 500 + 125, 15);
    // The last picture fed is number 1006, so a recording that misses nothing up to the end begins
    // at 1007 - `iCount`.
    ExpectPictures(stream->Hashes(1007 - iCount, iCount));
    EXPECT_DOUBLE_EQ(DurationOf(sFinal), iCount * 0.04);
    EXPECT_NEAR(recorder->dRecordingVideoDuration(), iCount * 0.04, 0.001);
    // The tolerance is about two AAC frames of 64 ms each.
    EXPECT_NEAR(DurationOf(sFinal, "a"), iCount * 0.04, 0.13) << "the sound begins with the pictures";
    EXPECT_THAT(log->Text().toStdString(), testing::HasSubstr("_bTimeStampBackup: False"));
}

TEST_F(Recording, ThePreBufferIsAboutFiveSecondsFromAKeyFrameOn) {
    isKeyFrame = [](int i) { return i % 50 == 0; };
    Connect(CodedStream().WithAAC());
    // Looks at the pre-buffer again after each single picture, so a limit exceeded only between
    // two key frames would show. Key frames come every 2 s here.
    for (Feed(60); iNextPicture < 1000; Feed(1)) {
        const MP4::SampleGroups video = recorder->GetListSmapleGroupsVideoCopy();
        ASSERT_TRUE(video.at(0).StartsWithKeyFrame());
        ASSERT_LE(MP4::GetTotalSampleGroupListTime(MP4::VIDEO_TIME_SCALE, video), 5);
        ASSERT_LE(MP4::GetTotalSampleGroupListTime(16'000, recorder->GetListSampleGroupsAudioCopy()), 7);
    }
}

TEST_F(Recording, TheNextOneHoldsNothingOfTheLastAndBeginsAtAKeyFrame) {
    Connect(CodedStream().WithAAC());
    Feed(60);
    Start();
    Feed(43);
    ASSERT_TRUE(Finish());

    Feed(2);
    Start();
    Feed(45);
    FinishAndRebuild();
    // 103 pictures were fed up to the first finish and 105 up to the second start. The next key
    // frame is 110, and the feed ends at 149, which leaves 40 pictures or 1.6 s.
    ExpectPictures(stream->Hashes(110, 40));
    EXPECT_NEAR(DurationOf(sFinal, "a"), 1.6, 0.13);
}

TEST_F(Recording, FinishingWhileIdleKeepsThePreBuffer) {
    Connect(CodedStream().WithAAC());
    Feed(60);
    EXPECT_FALSE(Await(recorder->StartFinishingRecordingAsync())) << "no recording was running";
    recorder->FinishRecording();

    Feed(5);
    Start();
    Feed(40);
    FinishAndRebuild();
    // All 60 + 5 + 40 = 105 pictures: finishing an idle recorder must neither empty the pre-buffer
    // nor make it wait for a new key frame.
    ExpectPictures(stream->Hashes(0, 105));
    EXPECT_NEAR(DurationOf(sFinal, "a"), 4.2, 0.13);
}

TEST_F(Recording, TheNextOneBeginsAtAKeyFrameAfterALongRebuildToo) {
    Connect(CodedStream());
    Start();
    Feed(43);
    ASSERT_TRUE(Await(recorder->StartFinishingRecordingAsync()));
    // These pictures come between the two calls that finish a recording, as during a long rebuild.
    // None of them may turn up in the next recording.
    Feed(1000);
    recorder->FinishRecording();

    Feed(2);
    Start();
    Feed(25);
    FinishAndRebuild();
    // The second start comes after 1045 pictures, so the recording begins at key frame 1050 and
    // ends with 1069.
    ExpectPictures(stream->Hashes(1050, 20));
}

TEST_F(Recording, WaitingForTheFirstKeyFrameIsNotTakenForASlowClock) {
    isKeyFrame = [](int i) { return i >= 100; };
    Connect(CodedStream());
    Start();
    Feed(300);
    FinishAndRebuild();
    // Of the 300 pictures, the 100 before the first key frame are left out: 200 x 0.04 = 8 s.
    EXPECT_DOUBLE_EQ(DurationOf(sFinal), 8);
    EXPECT_THAT(log->Text().toStdString(), testing::HasSubstr("_bTimeStampBackup: False"));
}

TEST_F(Recording, ARareKeyFrameStaysInThePreBuffer) {
    isKeyFrame = [](int i) { return i % 300 == 0; };
    Connect(CodedStream());
    Feed(590);
    Start();
    Feed(5);
    FinishAndRebuild();
    // The last key frame before the start is 300, so the recording holds pictures 300 to 594. The
    // 290 that waited make 11.6 s; the pre-buffer goes well beyond 5 s rather than lose its key
    // frame.
    EXPECT_EQ(RecordedCount(), 295);
}

TEST_F(Recording, AStreamWithoutKeyFramesIsStillRecorded) {
    isKeyFrame = [](int) { return false; };
    Connect(CodedStream());
    Feed(1000);
    Start();
    Feed(300);
    FinishAndRebuild();
    // 12 s are fed while recording and about 5 s come from the pre-buffer, although it has no key
    // frame to begin at.
    EXPECT_NEAR(DurationOf(sFinal), 12 + 5, 3);
}

TEST_F(Recording, TellsWhenNoPictureWasRecordedForWantOfAKeyFrame) {
    isKeyFrame = [](int) { return false; };
    Connect(CodedStream());
    Feed(50);
    Start();
    Feed(100);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(recorder->RecordedPictureCount(), 0U);
    // Only the 100 pictures of the recording count as waited out, not the 50 before it.
    EXPECT_EQ(recorder->WaitedOutPictureCount(), 100U);

    isKeyFrame = [](int i) { return i % 50 == 0; };
    Start();
    Feed(100);
    ASSERT_TRUE(Finish());
    // The feed resumes at picture 150, which is a key frame now, so all 100 count. Both counters
    // belong to one recording and start afresh with the next.
    EXPECT_GE(recorder->RecordedPictureCount(), 100U);
    EXPECT_EQ(recorder->WaitedOutPictureCount(), 0U);
}

TEST_F(Recording, BPicturesAreKeptAndShownAtTheirTimes) {
    Connect(CodedStream({.iBFrames = 2}));
    // Pictures are fed in decoding order, and the table gives each one's place in showing order
    // within its ten. Picture 11 is shown at 10 + 3 = 13, after pictures 12 and 13, which are
    // shown at 11 and 12.
    timeOf = [](int i) { return (i / 10 * 10 + std::array{0, 3, 1, 2, 6, 4, 5, 9, 7, 8}[i % 10]) * kPictureTicks; };
    Start();
    Feed(300);
    FinishAndRebuild();

    ExpectPictures(stream->Hashes(0, 300));
    EXPECT_NEAR(DurationOf(sFinal), 12, 0.001);
    const auto packets = PacketsOf(sFinal);
    for (int i = 0; i < 300; ++i) ASSERT_NEAR(packets.at(i).dTime - packets[0].dTime, timeOf(i) / 90'000.0, 0.001) << i;
}

TEST_F(Recording, BreaksInTheCamerasTimeDoNotChangeTheLength) {
    const CodedStream camera;
    for (const std::int64_t iLeap : {-3, -100, -10'000, 400, 200'000}) {
        SCOPED_TRACE(iLeap);
        // The base of 20,000 keeps the time positive even for the leap of -10,000. The leap comes
        // at picture 55, between the key frames 50 and 60.
        timeOf = [=](int i) { return (20'000 + i + (i >= 55 ? iLeap : 0)) * kPictureTicks; };
        Connect(camera);
        Start();
        Feed(100);
        FinishAndRebuild();
        EXPECT_EQ(RecordedCount(), 100);
        EXPECT_DOUBLE_EQ(DurationOf(sFinal), 4);
    }

    // Nothing refers to the picture before a key frame, and nobody knows how long it lasted.
    timeOf = [](int i) { return (i + (i >= 50 ? 500 : 0)) * kPictureTicks; };
    Connect(camera);
    Start();
    Feed(100);
    FinishAndRebuild();
    // The leap falls on key frame 50, so picture 49 adds nothing to the length: 99 x 0.04 = 3.96.
    // The 500 skipped intervals are the 20 s in the log.
    EXPECT_DOUBLE_EQ(DurationOf(sFinal), 3.96);
    EXPECT_THAT(log->Text().toStdString(), testing::HasSubstr("restarted RTSP. Delta time (s): 20"));
}

TEST_F(Recording, ASlowOrStoppedCameraClockGivesWayToTheWallClock) {
    const CodedStream camera;
    for (const std::uint64_t uiTicks : {kPictureTicks / 2, std::uint64_t{0}}) {
        // A new recorder for each round, so that what the first learned about its camera's clock
        // does not decide the second.
        recorder.emplace(log, [this] { return now; });
        timeOf = [=](int i) { return i * uiTicks; };
        Connect(camera);
        Start();
        Feed(500);
        FinishAndRebuild();
        // 500 pictures take 20 s by the wall clock, while the camera's own times claim 10 s in one
        // round and none in the other.
        EXPECT_NEAR(DurationOf(sFinal), 20, 0.5);
    }
}

TEST_F(Recording, AnOpeningBurstIsNotTakenForASlowClock) {
    isKeyFrame = [](int i) { return i % 50 == 0; };
    Connect(CodedStream());
    Feed(1);
    // By the wall clock, everything after the first picture now comes 1.5 s earlier than the
    // camera's times say.
    now -= 1500ms;
    Feed(200);
    EXPECT_THAT(log->Text().toStdString(), testing::HasSubstr("_bTimeStampBackup: False"));
}

TEST_F(Recording, GoesOnWhenTheCameraComesBackWithAnotherSize) {
    Connect(CodedStream({.bParameterSetsInBand = false}).WithAAC());
    Start();
    Feed(75);
    // Has to be taken before `Connect` replaces `stream`.
    const QStringList before = stream->Hashes(0, 75);

    now += 1min;
    Connect(CodedStream({.iWidth = 160, .bParameterSetsInBand = false}).WithAAC());
    // The camera is joined within a group: pictures 6 to 9 need earlier ones that never came, so
    // the new part begins at key frame 10.
    iNextPicture = 6;
    Feed(54);
    FinishAndRebuild();

    ExpectPictures(before + stream->Hashes(10, 50));
    // 75 + 50 pictures make 5 s; the minute without a camera leaves no trace in the length.
    EXPECT_DOUBLE_EQ(DurationOf(sFinal), 5);
    EXPECT_NEAR(DurationOf(sFinal, "a"), 5, 0.13);
}

TEST_F(Recording, WhereTheCameraComesBackTheLeadingPicturesThatReferBackAreLeftOut) {
    Connect(CodedStream({.encoding = VideoEncoding::H265}));
    Start();
    Feed(75);

    now += 1min;
    const CodedStream same = *stream;
    Connect(same);
    refersBack = [](int i) { return i == 11 || i == 12; };
    iNextPicture = 6;
    Feed(54);
    FinishAndRebuild();

    // The pictures before the key frame at 10 are waited out, and the key frame lasts until picture 13.
    const auto packets = PacketsOf(sFinal);
    // Of the 50 pictures from 10 to 59, the two that refer back are missing.
    ASSERT_EQ(packets.size(), 75U + 48U);
    EXPECT_TRUE(packets[75].bKeyFrame);
    EXPECT_NEAR(packets[76].dTime - packets[75].dTime, 0.12, 0.001);
    EXPECT_NEAR(packets.back().dTime - packets[75].dTime, 49 * 0.04, 0.001);
    // As long as with all 125 pictures, because the key frame fills the time of the two left out.
    EXPECT_DOUBLE_EQ(DurationOf(sFinal), 5);
}

TEST_F(Recording, AFullDiskCostsOnlyTheFragmentsThatMetIt) {
    PCLUtility::StartLogging();
    const SmallDisk disk;
    sBackup = disk.Path("Yard_backup.mp4");
    Connect(CodedStream().WithAAC());
    Start();
    Feed(150);
    // The size is only settled once the writes are done; otherwise an earlier fragment could still
    // change it after the disk is filled.
    AwaitWrites();
    const qint64 iSize = QFileInfo(sBackup).size();

    disk.Fill();
    Feed(125);
    AwaitWrites();
    // A fragment that fails must leave no part of itself behind, or the ones written later would
    // follow broken bytes.
    EXPECT_EQ(QFileInfo(sBackup).size(), iSize);

    disk.Free();
    Feed(125);
    AwaitWrites();
    EXPECT_GT(QFileInfo(sBackup).size(), iSize);

    disk.Fill();
    Feed(50);
    EXPECT_FALSE(Finish());
    EXPECT_TRUE(Plays(sBackup));
    // The 150 + 125 pictures fed while there was room make 11 s. The tolerance is for fragments
    // that do not end just where the disk was filled or freed.
    EXPECT_NEAR(DurationOf(sBackup), 10, 1);

    // How far the failed fragment came.
    const QString sLog = PCLUtility::GetLog();
    EXPECT_TRUE(sLog.contains("cqSampleGroupVideo?.First().listSamples?.Count: 10 iListSampleCountInitial: 10"))
        << sLog.toStdString();
    EXPECT_TRUE(sLog.contains(QString("Starting%1Stream sought to end%1Added MovieFragmentHeaderBox%1Getting the first "
                                      "sample%1Got the first sample data%1Set trackFragmentRunBox.first_sample_flags%1"
                                      "Adding SPS and PPS if needed%1Adding video samples%1")
                                  .arg(NL)))
        << sLog.toStdString();
}

TEST_F(Recording, AStreamThatEndsLeavesAWholeFile) {
    Connect(CodedStream());
    Start();
    Feed(30);
    recorder->EndStream();
    FinishAndRebuild();
    // The last picture counts too, although none follows to tell how long it lasted.
    EXPECT_EQ(RecordedCount(), 30);

    Connect(*stream);
    Start();
    Feed(20);
    // Destroys the recorder while it is recording. What it still had to write goes on in the
    // background, hence the wait before the file is read.
    recorder.reset();
    AwaitWrites();
    EXPECT_EQ(PictureHashes(sBackup), stream->Hashes(0, 20));
}

TEST_F(Recording, OnlyAnIdleRecorderStartsAndOnlyARunningOneFinishes) {
    const ExpectedReports reports({"stream is null", "RecordingStatus.Processing"});
    Connect(CodedStream());
    EXPECT_FALSE(Finish());
    EXPECT_FALSE(recorder->StartRecording(nullptr));

    const auto other = std::make_shared<MP4::FragmentedFile>(sFinal);
    ASSERT_TRUE(Await(Utility::StartFragmentedMP4(other, recorder->Format())));
    Start();
    EXPECT_FALSE(recorder->StartRecording(other));
    // Without a preceding `StartFinishingRecordingAsync` this call changes nothing, and the
    // recording goes on.
    recorder->FinishRecording();
    EXPECT_EQ(recorder->eRecordingState(), RecordingState::Recording);

    EXPECT_TRUE(Await(recorder->StartFinishingRecordingAsync())) << "with nothing to write";
    EXPECT_THAT(log->Text().toStdString(), testing::HasSubstr("cqSampleGroupVideo?.Count in AddMP4FragmentAsync(): 0"));
    // The links in this Linux directory name the files the process holds open, so the recording
    // must have closed its file by now.
    for (const QFileInfo& descriptor : QDir("/proc/self/fd").entryInfoList(QDir::Files))
        EXPECT_NE(descriptor.symLinkTarget(), sBackup);
    // Between the two finishing calls the recorder can neither finish again nor start. Only
    // `FinishRecording` opens the way for the next file.
    EXPECT_FALSE(Await(recorder->StartFinishingRecordingAsync()));
    EXPECT_FALSE(recorder->StartRecording(other));
    recorder->FinishRecording();
    EXPECT_TRUE(recorder->StartRecording(other));
}

TEST_F(Recording, ThirtySecondsOfG711GiveThirtySecondsOfWavHoweverSlowTheRebuild) {
    ConnectWithG711();
    Feed(25);
    Start();
    Feed(725);
    ASSERT_TRUE(Finish());
    // The sound taken here must stay as it is while the recorder goes on to a second recording,
    // and is saved only after that.
    const RecordedAudio audio = recorder->TakeRecordedAudio();

    Feed(1000);
    Start();
    Feed(50);
    ASSERT_TRUE(Finish());

    const QString sWav = TempPath("Yard.wav");
    ASSERT_TRUE(Await(audio.SavePCMAudioDataAsync(sWav)));
    // 750 pieces of 40 ms are 30 s: a WAV header of 44 bytes and 480,000 bytes of samples.
    EXPECT_EQ(QFileInfo(sWav).size(), 44 + 30 * 16'000);
    EXPECT_DOUBLE_EQ(DurationOf(sWav, "a"), 30);
    EXPECT_EQ(RunFfmpeg("-i " + sWav + " -f s16le -"), abTone.repeated(750));
    EXPECT_THAT(TracksOf(sBackup), testing::ElementsAre("video"));
    EXPECT_FALSE(Await(audio.SavePCMAudioDataAsync(TempPath("no/folder.wav"))));
}

TEST_F(Recording, IdleSoundIsBoundedWithoutPictures) {
    ConnectWithG711();
    Feed(5000, false);
    // One use is the fixture's own. Of the 5000 pieces, the recorder keeps the last 5 s at 25 a
    // second, even with no picture to measure by.
    EXPECT_EQ(tone.use_count() - 1, 5 * 25);
}
