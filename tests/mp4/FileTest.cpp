/*
 * Records coded test streams as fragmented MP4 files, rebuilds them as ordinary ones and has
 * ffmpeg's tools judge the results. Most tests write sSource with Record, may damage it through
 * the sizes that Record returns, call Transcode and then examine sOutput. Others make the
 * surroundings fail, with a full disk or a system call filter, or use the output file and the
 * finishing of a recording directly. The expected times and counts follow from a stream of 25
 * pictures a second.
 */
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>

#include <gmock/gmock.h>
#include <QDir>
#include <QFileInfo>

#include "core/Log.h"
#include "mp4/FragmentBoxes.h"
#include "mp4/FragmentedFile.h"
#include "mp4/OutputFile.h"
#include "mp4/RegularFile.h"
#include "mp4/TranscodeMP4.h"
#include "support/CodedStream.h"
#include "support/ExpectedReports.h"
#include "support/SmallDisk.h"
#include "support/Wait.h"

using namespace MP4;
using testing::ElementsAre;

namespace {

// Holds the paths of the recording and of the file rebuilt from it. They are plain members, so a
// test can point them elsewhere before it calls Transcode, which reads them at that moment.
class MP4Files : public testing::Test {
protected:
    // The files keep their names from test to test, and a test may look for one that it has not written.
    MP4Files() {
        for (const QString& sPath : {sSource, sOutput}) FileSystem::RemoveFile(sPath);
    }

    /// Writes the source, and gives its size before each fragment and at the end.
    std::vector<qint64> Record(const CodedStream& stream, const std::vector<Fragment>& fragments) {
        // The file is a local object and is gone when the sizes are returned, so a test can read
        // or replace the recording afterwards.
        FragmentedFile file(sSource);
        file.WriteInitialization(stream.format, logger);
        // Entry i is where fragment i begins and entry i + 1 where it ends, so n fragments give n
        // + 1 entries. The first is the size of the initialization alone.
        std::vector sizes{QFileInfo(sSource).size()};
        for (const Fragment& fragment : fragments) {
            file.AddMP4Fragment(fragment, logger);
            sizes.push_back(QFileInfo(sSource).size());
        }
        return sizes;
    }

    /// Three fragments of 25 pictures: the second begins between two key frames.
    std::vector<qint64> Record(const CodedStream& stream) {
        return Record(stream, {stream.Fragment(0, 25), stream.Fragment(25, 25), stream.Fragment(50, 25)});
    }

    bool Transcode() { return Await(TranscodeMP4::TranscodefMP4toRegularMP4Async(sSource, sOutput)); }

    QString sSource = TempPath("Yard_backup.mp4");
    QString sOutput = TempPath("Yard.mp4");
    SimpleLogger logger{"test"};
};

/// From now on, and for every thread of the process, a write that does not begin a file is refused, as a share does
/// whose rights are taken away. Writes at the start still go through.
void RefuseWritesBehindTheStart() {
    // A filter loads 32 bits at a time, while an argument has 64. On this little-endian platform
    // the low half comes first and the high half 4 bytes behind it.
    constexpr auto kArgument = [](int i, bool bHigh) {
        return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + i * sizeof(std::uint64_t) + (bHigh ? 4 : 0));
    };
    // The last two numbers of a jump are how many instructions to skip when the comparison holds
    // and when it does not. A wrong architecture skips 6 and another system call skips 4, both
    // landing on ALLOW; a position other than zero skips 3 or 1 and lands on ERRNO. Whoever adds
    // or removes a line has to count again.
    sock_filter program[]{
        // The architecture is checked first, because the number of a system call has a meaning
        // only within one.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 6),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwrite64, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArgument(3, false)),  // the position
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArgument(3, true)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
    };
    const sock_fprog filter{.len = std::size(program), .filter = program};
    // Without this promise the kernel refuses a filter from a process that has no special rights.
    ASSERT_EQ(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0);
    // TSYNC puts the filter on the threads that already run, too. If one of them cannot take it,
    // the call returns that thread's ID and not -1, hence the comparison with zero.
    ASSERT_EQ(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter), 0) << errno;
}

}  // namespace

TEST_F(MP4Files, BothFormsHoldEveryPictureAndEveryKeyFrame) {
    for (const VideoEncoding encoding : {VideoEncoding::H264, VideoEncoding::H265}) {
        // With four slices to a picture, a slice taken for a picture would show in the hashes and
        // the duration.
        const CodedStream stream = CodedStream({.encoding = encoding, .iSlices = 4}).WithAAC();
        Record(stream);
        ASSERT_TRUE(Transcode());

        for (const QString& sPath : {sSource, sOutput}) {
            SCOPED_TRACE((ToString(encoding) + " " + sPath).toStdString());
            EXPECT_TRUE(Plays(sPath));
            EXPECT_EQ(PictureHashes(sPath), stream.Hashes(0, 75));
            EXPECT_DOUBLE_EQ(DurationOf(sPath), 3);
            // 3 s at 16'000 samples a second are 46.9 AAC frames of 1024 samples, of which 46 are
            // whole.
            EXPECT_EQ(PacketsOf(sPath, "a").size(), 46U);
            // 1.79 s lies between the key frames at pictures 40 and 50. Reading has to begin at
            // the earlier one, 40 / 25 = 1.6 s, which works only if the file marks its key frames.
            EXPECT_DOUBLE_EQ(PacketsOf(sPath, "v", 1.79).front().dTime, 1.6);
        }
        // The "mvex" box announces fragments, so an ordinary file must not have it.
        EXPECT_FALSE(FileSystem::ReadFile(sOutput).contains("mvex"));
    }
}

TEST_F(MP4Files, SoundIsWrittenOnlyWhereItHasATrack) {
    CodedStream stream = CodedStream().WithAAC();
    Fragment silent = stream.Fragment(0, 25);
    silent.audio.clear();
    // The format promises sound in both cases, but in one no sound comes at all and in the other
    // it starts with the second fragment.
    for (const auto& fragments : {std::vector{silent}, std::vector{silent, stream.Fragment(25, 25)}}) {
        Record(stream, fragments);
        ASSERT_TRUE(Transcode());
        EXPECT_TRUE(Plays(sSource));
        EXPECT_TRUE(Plays(sOutput));
    }

    // Without its configuration the sound gets no track, and the samples still present in the
    // fragments must not spoil the file.
    stream.format.audio.HEAACwf->baAudioSpecificConfig.clear();
    Record(stream);
    EXPECT_THAT(TracksOf(sSource), ElementsAre("video"));
    EXPECT_TRUE(Plays(sSource));
}

TEST_F(MP4Files, AStreamThatCouldNotBePlayedIsNotStarted) {
    const StreamFormat good = CodedStream({.encoding = VideoEncoding::H265}).format;
    const std::function<void(StreamFormat&)> faults[] = {
        [](StreamFormat& format) { format.iHeight = 0; },
        [](StreamFormat& format) { format.video.pPS.clear(); },
        [](StreamFormat& format) { format.video.vPS.clear(); },
        [](StreamFormat& format) { format.video.sPS.resize(6); },
        [](StreamFormat& format) { format.video = {.encoding = VideoEncoding::JPEG}; },
    };
    // The JPEG case makes the code report an error, which is announced here as expected.
    const ExpectedReports reports({"Unhandled rtspDecoder.videoEncoding:JPEG"});
    for (const auto& fault : faults) {
        PCLUtility::StartLogging();
        // A fresh copy for each fault, so that one failure cannot hide behind the fault before it.
        StreamFormat format = good;
        fault(format);
        EXPECT_FALSE(Await(Utility::StartFragmentedMP4(std::make_shared<FragmentedFile>(sSource), format)));
        // The format has to be refused before the first byte is written. QFileInfo also gives 0
        // for a file that does not exist.
        EXPECT_EQ(QFileInfo(sSource).size(), 0);
        EXPECT_TRUE(PCLUtility::GetLog().contains("Starting recording failed.  Width: 96"));
    }
    // The same format without a fault is accepted, which shows that the refusals above come from
    // the faults.
    EXPECT_TRUE(Await(Utility::StartFragmentedMP4(std::make_shared<FragmentedFile>(sSource), good)));
}

TEST_F(MP4Files, AFragmentWithoutAPictureIsRefusedAndWritesNothing) {
    FragmentedFile file(sSource);
    file.WriteInitialization(CodedStream().format, logger);
    const qint64 iSize = QFileInfo(sSource).size();
    // A fragment can lack a picture in two ways: it has no group, or it has a group without
    // samples.
    for (const Fragment& fragment : {Fragment{}, Fragment{.video = {SampleGroup{}}}}) {
        EXPECT_THAT([&] { file.AddMP4Fragment(fragment, logger); },
                    ThrowsMessage<Error>(testing::HasSubstr("begins with no picture")));
    }
    EXPECT_EQ(QFileInfo(sSource).size(), iSize);
}

TEST_F(MP4Files, SoundWhoseConfigurationCannotBeReadIsLeftOut) {
    PCLUtility::StartLogging();
    CodedStream stream = CodedStream().WithAAC();
    stream.format.audio.HEAACwf->baAudioSpecificConfig = {0x16, 0x88};  // a reserved sampling frequency
    Record(stream);
    ASSERT_TRUE(Transcode());
    for (const QString& sPath : {sSource, sOutput}) {
        EXPECT_TRUE(Plays(sPath));
        EXPECT_EQ(TracksOf(sPath), QStringList{"video"});
    }
    EXPECT_TRUE(
        PCLUtility::GetLog().contains("The sound is not recorded: The AudioSpecificConfig cannot be read: it has a "
                                      "reserved sampling frequency index."));
}

TEST_F(MP4Files, ACutOffRecordingKeepsItsWholeSamples) {
    const CodedStream stream = CodedStream().WithAAC();
    // Where the third fragment begins; the 50 pictures before it are complete in each of the cuts.
    const qint64 iLast = Record(stream).at(2);
    const QByteArray whole = FileSystem::ReadFile(sSource);
    // The media data begins right behind the four letters of the type.
    const qint64 iPayload = whole.indexOf("mdat", iLast) + 4;
    const auto iKeyFrame = static_cast<qint64>(stream.Picture(50, 0)->getDataSizeTotal());

    // The first three cuts fall into the description of the fragment, the next two before and into
    // the header of the media data, so picture 50 is lost. The sixth leaves picture 50 whole and
    // one byte of the next: 51. The last takes a byte from the sound at the end and costs no
    // picture.
    const std::pair<qint64, int> cuts[] = {{iLast + 3, 50},       {iLast + 30, 50},   {iLast + 100, 50},
                                           {iPayload - 8, 50},    {iPayload - 2, 50}, {iPayload + iKeyFrame + 1, 51},
                                           {whole.size() - 1, 75}};
    for (const auto& [iSize, iPictures] : cuts) {
        SCOPED_TRACE(iSize - iLast);
        FileSystem::ReplaceFile(sSource, whole.left(iSize));
        ASSERT_TRUE(Transcode());
        // The video track is the first stream, so the first line holds its count; the second
        // belongs to the sound.
        EXPECT_EQ(RunFfprobe("-count_frames -show_entries stream=nb_read_frames " + sOutput).section('\n', 0, 0),
                  QString::number(iPictures));
    }
}

TEST_F(MP4Files, OtherDamageIsAFailureThatStillGivesWhatCameBefore) {
    const CodedStream stream;
    const qint64 iSecond = Record(stream).at(1);
    const QByteArray whole = FileSystem::ReadFile(sSource);
    const QByteArray huge = QByteArray::fromHex("7FFFFFFF");

    // The array is copied because insert and replace change it in place. The numbers overwritten
    // are the size of the second fragment's description, the size of its media data, and the
    // sample count of its first run, which lies behind "trun" and four bytes of version and flags.
    const QByteArray damaged[] = {
        QByteArray(whole).insert(iSecond, "some garbage between fragments"),
        QByteArray(whole).insert(iSecond, QByteArray(4096, '\0')),
        QByteArray(whole).replace(iSecond, 4, huge),
        QByteArray(whole).replace(whole.indexOf("mdat", iSecond) - 4, 4, huge),
        QByteArray(whole).replace(whole.indexOf("trun", iSecond) + 8, 4, huge),
    };
    for (const QByteArray& bytes : damaged) {
        FileSystem::ReplaceFile(sSource, bytes);
        // Unlike a recording cut off at its end, this damage is reported as a failure, though the
        // first fragment, 25 pictures or 1 s, is still rebuilt. The source stays as it is, since
        // it still holds more than the output.
        EXPECT_FALSE(Transcode());
        EXPECT_EQ(FileSystem::ReadFile(sSource), bytes);
        EXPECT_DOUBLE_EQ(DurationOf(sOutput), 1);
    }
    EXPECT_TRUE(Plays(sOutput));
}

TEST_F(MP4Files, WhatIsNoRecordingIsNotRebuilt) {
    // The constructor has removed the source, so this is the case of a missing file.
    EXPECT_FALSE(Transcode());
    FileSystem::ReplaceFile(sSource, QByteArray(1000, 'x'));
    EXPECT_FALSE(Transcode());
    EXPECT_FALSE(QFile::exists(sOutput));

    Record(CodedStream());
    ASSERT_TRUE(Transcode());
    // Now the finished file is the source and the recording the output.
    std::swap(sSource, sOutput);
    EXPECT_FALSE(Transcode()) << "an ordinary file";

    // Both paths now name the recording. Opening it for output would destroy it, so the check that
    // it still plays matters as much as the refusal.
    sSource = sOutput;
    EXPECT_FALSE(Transcode()) << "onto itself";
    EXPECT_TRUE(Plays(sSource));
}

TEST_F(MP4Files, AFullDiskFailsTheRebuild) {
    const SmallDisk disk;
    disk.Fill();
    // Only the output goes to the full disk; the source is recorded in the usual folder.
    sOutput = disk.Path("Yard.mp4");
    Record(CodedStream());
    EXPECT_FALSE(Transcode());
    EXPECT_TRUE(Plays(sSource));
    EXPECT_FALSE(QFile::exists(sOutput)) << "no part of it";
}

TEST_F(MP4Files, AWriteRefusedWhileTheMediaDataIsCopiedFailsTheRebuild) {
    if (testing::UnitTest::GetInstance()->test_to_run_count() > 1)
        GTEST_SKIP() << "the refusal lasts as long as the process, and would meet the tests after this one";
    PCLUtility::StartLogging();
    Record(CodedStream());
    // The recording has to be written before this, for the filter stays in force. The rebuild can
    // then begin its output but fails at the first write further on.
    RefuseWritesBehindTheStart();
    EXPECT_FALSE(Transcode());
    EXPECT_THAT(
        PCLUtility::GetLog().toStdString(),
        testing::HasSubstr("Exception from TranscodefMP4toRegularMP4Async(): Cannot write " + sOutput.toStdString()));
    EXPECT_FALSE(QFile::exists(sOutput));
}

TEST_F(MP4Files, AnOrdinaryFileHasItsNameOnlyOnceComplete) {
    // A folder of its own, so that the listing shows nothing but what this test makes.
    const QString sFolder = TempPath("finished");
    ASSERT_TRUE(QDir().mkpath(sFolder));
    const QString sPath = sFolder + "/Yard.mp4";
    const auto entries = [&] {
        // Hidden entries count as well, or a temporary file with a leading dot would go unnoticed.
        return QDir(sFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const std::uint8_t bytes[] = {1, 2, 3};

    {
        const auto file = Await(OpenRegularFileAsync(sPath, "test"));
        ASSERT_TRUE(file);
        file->Write(bytes);
        file->Flush();
        // The app may be killed here: whatever it has written must not lie in the folder, as if it were a recording.
        EXPECT_THAT(entries(), testing::IsEmpty());
        file->Commit();
        EXPECT_THAT(entries(), ElementsAre("Yard.mp4"));
    }
    EXPECT_EQ(FileSystem::ReadFile(sPath), QByteArray("\1\2\3"));

    {
        // Leaving the scope without a commit discards the new bytes, and the file that had the
        // name keeps it.
        OutputFile replacement(sPath, OutputFile::Naming::WhenCommitted);
        replacement.Write(std::span(bytes).first(1));
    }
    EXPECT_EQ(FileSystem::ReadFile(sPath), QByteArray("\1\2\3")) << "not committed";
    EXPECT_THAT(entries(), ElementsAre("Yard.mp4"));

    OutputFile replacement(sPath, OutputFile::Naming::WhenCommitted);
    replacement.Write(std::span(bytes).first(1));
    replacement.Commit();
    // One byte, not three: the new file takes the place of the old one and does not write over its
    // beginning.
    EXPECT_EQ(FileSystem::ReadFile(sPath), QByteArray("\1"));
}

TEST_F(MP4Files, EightyMinutesAreEightyMinutes) {
    const CodedStream stream;
    // 960 pictures of 5 s are 4800 s. In millionths of a second that is 4'800'000'000, more than
    // 32 bits can hold.
    Record(stream, {stream.Fragment(0, 480, 5'000'000), stream.Fragment(480, 480, 5'000'000)});
    ASSERT_TRUE(Transcode());
    EXPECT_DOUBLE_EQ(DurationOf(sOutput), 4800);
    EXPECT_DOUBLE_EQ(RunFfprobe("-show_entries format=duration " + sOutput).toDouble(), 4800);
}

TEST_F(MP4Files, ARecordingOverFourGibibytesPlaysToItsLastPicture) {
    const CodedStream stream;
    const auto sizes = Record(stream);
    const QByteArray whole = FileSystem::ReadFile(sSource);

    // The bulk is a hole in the file, described as sound that has no track, so no player needs to read it.
    constexpr std::uint32_t kHole = 0xC0000000;
    MovieFragmentBox bulk;
    bulk.Add<TrackFragmentBox>().Add<TrackFragmentHeaderBox>().track_ID = TrackID(Track::Video);
    auto& sound = bulk.Add<TrackFragmentBox>();
    sound.Add<TrackFragmentHeaderBox>().track_ID = TrackID(Track::Audio);
    auto& run = sound.Add<TrackFragmentRunBox>();
    // A size is the one field given per sample, so a single entry describes the whole 3 GiB.
    run.flags = TrackFragmentRunBox::kSampleSize;
    run.sample_count = 1;
    run.listSampleRun = {{.sample_size = kHole}};
    MediaDataBox hole;
    // With its header the size stays below 4 GiB, so one hole does not need the long form; it
    // takes two to carry the third fragment past 32 bits.
    hole.iMediaDataSize = kHole;

    QFile file(sSource);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole.left(sizes[1]));
    for (const int i : {1, 2}) {
        file.write(ToByteArray(bulk.ToBytes()) + ToByteArray(hole.ToBytes()));
        // Seeking past the end and writing there leaves a gap that reads as zeros and need not
        // take up disk space. The second and third fragments follow one gap each.
        file.seek(file.pos() + kHole);
        file.write(whole.mid(sizes[i], sizes[i + 1] - sizes[i]));
    }
    file.close();

    ASSERT_TRUE(Transcode());
    // The output is larger than the two holes together, so their bytes were carried over, and the
    // last pictures lie at positions that need 64 bits.
    EXPECT_GT(QFileInfo(sOutput).size(), 6LL << 30);
    EXPECT_TRUE(Plays(sOutput));
    EXPECT_EQ(PictureHashes(sOutput), stream.Hashes(0, 75));
}

TEST_F(MP4Files, SamplesInMemoryBecomeAnOrdinaryFile) {
    // The parameter sets are not among the samples here, so the file plays only if they are taken
    // from the format.
    const CodedStream stream = CodedStream({.iSlices = 4, .bParameterSetsInBand = false}).WithAAC();
    ASSERT_TRUE(Await(Utility::FinishRecording(sOutput, stream.format, stream.Fragment(0, 50))));
    EXPECT_TRUE(Plays(sOutput));
    EXPECT_EQ(PictureHashes(sOutput), stream.Hashes(0, 50));
    // 50 pictures last 2 s, and the sound may differ by one AAC frame: 1024 / 16'000 = 0.064 s.
    EXPECT_NEAR(DurationOf(sOutput, "a"), 2, 0.064);
    // The folder does not exist, and the failure comes back as false rather than as an exception.
    EXPECT_FALSE(Await(Utility::FinishRecording(TempPath("no/folder.mp4"), stream.format, stream.Fragment(0, 50))));
}
