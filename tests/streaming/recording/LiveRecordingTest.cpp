// Recordings of a real RTSP server, made through the decoder.

#include <csignal>

#include <gmock/gmock.h>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include "../rtsp/Viewer.h"
#include "mp4/TranscodeMP4.h"
#include "platform/FileSystem.h"
#include "streaming/rtsp/StreamState.h"
#include "support/ExpectedReports.h"
#include "support/Media.h"
#include "support/MediaJudge.h"
#include "support/Paths.h"
#include "support/RtspServer.h"

namespace {

// Seconds in these tests are counted in pictures of the stream, not in wall time, so a slow
// machine makes a test longer but leaves its expected lengths as they are.
constexpr int kPicturesPerSecond = 25;

/// A viewer of a playing stream, with the record and stop buttons.
struct RecordingViewer : Viewer {
    // Decoding begins on construction. Both paths are built from `sName`, so two viewers alive in
    // one test need different names or they would write the same files.
    RecordingViewer(const QUrl& uri, const QString& sName)
        : Viewer(uri, TransportProtocol::TCP),
          sBackup(TempPath(sName + "_backup.mp4")),
          sFinal(TempPath(sName + ".mp4")) {
        decoder.StartDecoding();
    }

    // The goal is fixed from the count at the time of the call, so successive waits add up. 1.5 s
    // gives 37.5 pictures, which is reached when 38 more have come.
    [[nodiscard]] bool WaitForSeconds(double dSeconds) const {
        const auto iWanted = Received() + dSeconds * kPicturesPerSecond;
        return WaitFor([&] { return Received() >= iWanted; });
    }

    // The beginning of the file is written from the decoder's format before the decoder gets the
    // file, and the `&&` keeps a file whose start failed away from it. The tests wait for pictures
    // first, so that the stream is already playing when its format is asked for.
    [[nodiscard]] bool Start() {
        const auto file = std::make_shared<MP4::FragmentedFile>(sBackup);
        return Await(Utility::StartFragmentedMP4(file, decoder.RecordingFormat())) && decoder.StartRecording(file);
    }

    // `FinishRecording` is called even when finishing failed, while the rebuild into `sFinal` runs
    // only after a success. The count is taken once the recording is finished, so it includes
    // pictures that came during the wait. `sBackup` is the input of the rebuild, and the tests
    // read it afterwards as well.
    [[nodiscard]] bool Stop() {
        const bool bFinished = Await(decoder.StartFinishingRecordingAsync());
        decoder.FinishRecording();
        iReceivedAtStop = Received();
        return bFinished && Await(MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(sBackup, sFinal));
    }

    std::int64_t Received() const { return decoder.State().rtp.iH26xImageFrameCount; }

    QString sBackup;
    QString sFinal;
    /// The pictures received by the time the recording was finished.
    std::int64_t iReceivedAtStop = 0;
};

/// The file holds the server's loop of pictures over and over, from its key frame on and with none missing.
void ExpectUnbroken(const QString& sPath, const QStringList& loop, double dSecondsMin) {
    SCOPED_TRACE(sPath.toStdString());
    EXPECT_TRUE(Plays(sPath));
    const QStringList hashes = PictureHashes(sPath);
    // For 20 s this asks for at least 500 pictures. It also catches an empty list, for which the
    // loop below would check nothing.
    EXPECT_GE(hashes.size(), dSecondsMin * kPicturesPerSecond);
    // Picture i must equal picture i modulo the loop's length, so a recording may run through the
    // loop many times. The ASSERT ends at the first difference, because after one lost picture the
    // following ones would be out of step too.
    for (int i = 0; i < hashes.size(); ++i) ASSERT_EQ(hashes[i], loop[i % loop.size()]) << "picture " << i;
}

/// The bodies of the boxes of a type among those that begin at `iFrom`.
std::vector<QByteArray> BoxesIn(QByteArrayView bytes, QByteArrayView sType, qsizetype iFrom = 0) {
    std::vector<QByteArray> bodies;
    // A box needs at least its 8 bytes of header, a size and a type, so a shorter rest ends the
    // search.
    for (qsizetype i = iFrom; i + 8 <= bytes.size();) {
        const auto uiSize = qFromBigEndian<std::uint32_t>(bytes.data() + i);
        // The size counts the header, so less than 8 cannot be stepped over, and 0 would keep the
        // loop in place for ever. A box that claims more than is left ends the search too; the
        // boxes found before it are still returned.
        if (uiSize < 8 || uiSize > bytes.size() - i) break;
        if (bytes.sliced(i + 4, 4) == sType) bodies.push_back(bytes.sliced(i + 8, uiSize - 8).toByteArray());
        i += uiSize;
    }
    return bodies;
}

/// The one box at the end of a path such as {"moov", "mvhd"}; empty when there is none or more than one.
QByteArray BoxAt(QByteArray bytes, std::initializer_list<const char*> path) {
    for (const char* sType : path) {
        const auto bodies = BoxesIn(bytes, sType);
        // Once a step fails, `bytes` is empty and the later steps find nothing in it, so the
        // failure carries through to the result.
        bytes = bodies.size() == 1 ? bodies.front() : QByteArray();
    }
    return bytes;
}

// Gives 0 when the number does not lie wholly within the bytes. After a failed `BoxAt` the
// comparison in the test therefore fails instead of reading past the end. An `iSize` other than 2
// is read as four bytes.
std::uint32_t NumberAt(const QByteArray& bytes, qsizetype iOffset, int iSize) {
    if (iOffset + iSize > bytes.size()) return 0;
    return iSize == 2 ? qFromBigEndian<std::uint16_t>(bytes.data() + iOffset)
                      : qFromBigEndian<std::uint32_t>(bytes.data() + iOffset);
}

// The parameter is the codec's name, which also serves as the extension of the dumped loop and as
// the name of the test instance.
class LiveRecordingOf : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(LiveRecordingOf, TwentySecondsPlayWholeInBothForms) {
    const QString sCodec = GetParam();
    nlohmann::json streams;
    for (const int iSlices : {1, 4}) {
        const std::string sName = std::to_string(iSlices);
        // The slice count names the path, the viewer and the dump alike. With 4 slices of h264
        // these are "/4", "4" and "4.h264"; the last is found again below by cutting "mp4" off
        // `sFinal` and adding the codec.
        streams.push_back({{"path", "/" + sName},
                           {"codec", GetParam()},
                           {"audio", "aac"},
                           {"slices", iSlices},
                           {"dump", TempPath(sName.c_str() + ('.' + sCodec)).toStdString()}});
    }
    RtspServer server(streams);
    RecordingViewer viewers[] = {{server.Url("/1"), "1"}, {server.Url("/4"), "4"}};

    // These 1.5 s wait in the pre-buffer when recording starts. Together with the 19 s that follow
    // they make 20.5 s, which leaves half a second over the 20 s asked for below.
    for (auto& viewer : viewers) ASSERT_TRUE(viewer.WaitForSeconds(1.5));
    for (auto& viewer : viewers) ASSERT_TRUE(viewer.Start());
    EXPECT_EQ(viewers[0].decoder.eRecordingState, RecordingState::Recording);
    // Only the first viewer is waited for; both recordings run during the same stretch of time.
    ASSERT_TRUE(viewers[0].WaitForSeconds(19));
    for (auto& viewer : viewers) {
        ASSERT_TRUE(viewer.Stop());
        viewer.decoder.Dispose();
    }

    for (auto& viewer : viewers) {
        const QStringList loop = PictureHashes(QString(viewer.sFinal).chopped(3) + sCodec);
        for (const QString& sPath : {viewer.sBackup, viewer.sFinal}) {
            ExpectUnbroken(sPath, loop, 20);
            // Asked for the packets from 7.7 s on, the first is expected at 7 s: reading has to go
            // back to an earlier picture from which decoding can begin, in both forms of the file.
            EXPECT_NEAR(PacketsOf(sPath, "v", 7.7).front().dTime, 7, 0.01);
        }
        EXPECT_NEAR(DurationOf(viewer.sFinal, "a"), DurationOf(viewer.sFinal), 1);
        // The raw samples carry no header that tells their rate, so 16,000 Hz has to be passed
        // along to get 440 Hz out of them.
        EXPECT_NEAR(MeasureTone(RunFfmpeg("-i " + viewer.sFinal + " -vn -f s16le -"), 16'000), 440, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(, LiveRecordingOf, testing::Values("h264", "h265"),
                         [](const auto& info) { return info.param; });

/// An H.265 camera whose key pictures after the first are CRA pictures, each followed by leading pictures that refer
/// to the pictures before it.
struct OpenGopCamera {
    // Passed to the server as "joined_late": the first picture the client sees is then a CRA
    // picture instead of the IDR picture.
    bool bJoinedLate;
    // How long the stream plays before the recording starts, which decides how full the pre-buffer
    // is: 2 s do not fill it, 9 s and 12 s do.
    double dIdleSeconds;
    double dRecordedSeconds;
};

class OpenGopRecording : public testing::TestWithParam<OpenGopCamera> {};

TEST_P(OpenGopRecording, BeginsAtAKeyPictureAndHoldsNoMoreThanThePreBuffer) {
    const OpenGopCamera camera = GetParam();
    RtspServer server(nlohmann::json{
        {"codec", "h265"}, {"open_gop", true}, {"joined_late", camera.bJoinedLate}, {"gop", 32}, {"audio", "aac"}});
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForSeconds(camera.dIdleSeconds));
    // Taken before `Start`, so pictures that arrive while the file is being begun count as
    // recorded and raise the upper limit below.
    const auto iReceivedAtStart = viewer.Received();
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(viewer.WaitForSeconds(camera.dRecordedSeconds));
    ASSERT_TRUE(viewer.Stop());
    // What came while recording, the pictures that came while the stop was on its way included: a busy machine takes
    // longer over the stop.
    const double dRecorded = static_cast<double>(viewer.iReceivedAtStop - iReceivedAtStart) / kPicturesPerSecond;

    // Take 9 s idle and 4 s recorded. At least 4 / 1.28 - 1 = 2.125, so three key pictures, are
    // needed, and at least 3.5 s of length. At the top, the pre-buffer may add 5 s and one group
    // of 32 / 25 = 1.28 s, as it has to begin at a key picture. After only 2 s idle it can add no
    // more than those 2 s.
    for (const QString& sPath : {viewer.sBackup, viewer.sFinal}) {
        SCOPED_TRACE(sPath.toStdString());
        EXPECT_TRUE(Plays(sPath));
        const auto packets = PacketsOf(sPath);
        ASSERT_FALSE(packets.empty());
        // A key picture every 1.28 s, and the pre-buffer of about 5 s before the start.
        EXPECT_GE(std::ranges::count_if(packets, &MediaPacket::bKeyFrame), camera.dRecordedSeconds / 1.28 - 1);
        EXPECT_GE(DurationOf(sPath), camera.dRecordedSeconds - 0.5);
        // A second's slack beyond the pictures counted.
        EXPECT_LE(DurationOf(sPath), std::min(camera.dIdleSeconds, 5 + 1.28) + dRecorded + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(, OpenGopRecording,
                         testing::Values(OpenGopCamera{true, 2, 8}, OpenGopCamera{true, 9, 4},
                                         OpenGopCamera{false, 12, 4}),
                         [](const auto& info) {
                             // Names must differ and may hold only letters, digits and
                             // underscores, hence the cast that drops the decimals. The two late
                             // joiners are told apart by their idle time, as in
                             // "JoinedAfterTheIDRIdle2".
                             return std::string(info.param.bJoinedLate ? "JoinedAfterTheIDR" : "FromTheIDR") + "Idle" +
                                    std::to_string(static_cast<int>(info.param.dIdleSeconds));
                         });

TEST(LiveRecording, SaysThePictureSizeAndTheSoundOfTheCamera) {
    RtspServer server({{"codec", "h265"}, {"audio", "aac"}, {"width", 1920}, {"height", 1080}});
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForSeconds(1));
    EXPECT_EQ(viewer.decoder.iWidth, 1920);
    EXPECT_EQ(viewer.decoder.iHeight, 1080);
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(viewer.WaitForSeconds(2));
    ASSERT_TRUE(viewer.Stop());

    for (const QString& sPath : {viewer.sBackup, viewer.sFinal}) {
        SCOPED_TRACE(sPath.toStdString());
        EXPECT_TRUE(Plays(sPath));
        // `BoxAt` stops at "moov", since it would give nothing for "trak", of which there are two.
        // The video track is expected first and the sound second.
        const auto tracks = BoxesIn(BoxAt(FileSystem::ReadFile(sPath), {"moov"}), "trak");
        ASSERT_EQ(tracks.size(), 2U);
        for (const QByteArray& track : tracks) {
            const QByteArray header = BoxAt(track, {"tkhd"});
            // The offsets count from behind the box header and fit the short, version 0 form of
            // the box. Width and height are 16.16 fixed-point numbers, hence the shift. The loop
            // asks for the picture's size in the sound track's header as well.
            EXPECT_EQ(NumberAt(header, 76, 4), 1920U << 16) << "tkhd width";
            EXPECT_EQ(NumberAt(header, 80, 4), 1080U << 16) << "tkhd height";
        }
        // Behind the version, the flags and the entry count.
        const QByteArray picture = BoxesIn(BoxAt(tracks[0], {"mdia", "minf", "stbl", "stsd"}), "hvc1", 8).at(0);
        // Within the entry the sizes are plain 16-bit pixel counts, unlike those in the track
        // header. If the entry were missing, `at(0)` would throw and fail the test before this.
        EXPECT_EQ(NumberAt(picture, 24, 2), 1920U);
        EXPECT_EQ(NumberAt(picture, 26, 2), 1080U);
        const QByteArray sound = BoxesIn(BoxAt(tracks[1], {"mdia", "minf", "stbl", "stsd"}), "mp4a", 8).at(0);
        EXPECT_EQ(NumberAt(sound, 16, 2), 1U) << "channelcount";
        EXPECT_EQ(NumberAt(sound, 18, 2), 16U) << "samplesize";
        // The rate is 16.16 fixed point too; 16,000 shifted by 16 bits still fits into 32 bits.
        EXPECT_EQ(NumberAt(sound, 24, 4), 16'000U << 16) << "samplerate";
    }
}

TEST(LiveRecording, OutlastsARestartOfTheServer) {
    SetTimeScale(0.2);
    RtspServer server(nlohmann::json{{"audio", "aac"}});
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForSeconds(1));
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(viewer.WaitForSeconds(3));
    // The new width marks the pictures sent after the restart, so the wait below cannot be
    // satisfied by one from before it.
    server.Restart({{"audio", "aac"}, {"width", 480}});
    ASSERT_TRUE(viewer.WaitForPictures(1, 480));
    ASSERT_TRUE(viewer.WaitForSeconds(2));
    ASSERT_TRUE(viewer.Stop());

    EXPECT_TRUE(Plays(viewer.sFinal));
    const double dLength = DurationOf(viewer.sFinal);
    EXPECT_GT(dLength, 5);
    // The length must be that of the pictures alone. If the time without a server had gone into
    // the file, it would be longer than the picture count divided by 25.
    EXPECT_NEAR(dLength, static_cast<double>(PacketsOf(viewer.sFinal).size()) / kPicturesPerSecond, 0.1);
    EXPECT_NEAR(DurationOf(viewer.sFinal, "a"), dLength, 1);
}

TEST(LiveRecording, WhereAnOpenGopCameraComesBackAtACraPictureItsLeadingPicturesAreLeftOut) {
    SetTimeScale(0.2);
    const nlohmann::json camera{{"codec", "h265"}, {"open_gop", true}, {"gop", 32}, {"audio", "aac"}};
    RtspServer server(camera);
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForSeconds(1));
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(viewer.WaitForSeconds(3));
    // After its restart the first picture that the client sees is a CRA picture, whose leading pictures refer back.
    nlohmann::json restarted = camera;
    // `update` replaces or adds just these two keys; the codec, the open groups and the sound stay
    // those of the first run.
    restarted.update({{"joined_late", true}, {"width", 480}});
    server.Restart(restarted);
    ASSERT_TRUE(viewer.WaitForPictures(1, 480));
    ASSERT_TRUE(viewer.WaitForSeconds(3));
    ASSERT_TRUE(viewer.Stop());

    for (const QString& sPath : {viewer.sBackup, viewer.sFinal}) {
        SCOPED_TRACE(sPath.toStdString());
        EXPECT_TRUE(Plays(sPath));
        // The waits make 1 + 3 + 3 = 7 s of pictures; the lower limit leaves room for those that
        // are left out at the restart.
        EXPECT_GT(DurationOf(sPath), 5);
    }
}

TEST(LiveRecording, G711GoesToTheSideFileEvenWhenTheDecoderIsDisposedOfFirst) {
    RtspServer server(nlohmann::json{{"audio", "pcmu"}});
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForSeconds(1));
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(viewer.WaitForSeconds(1));
    // The viewer is closed while the recording runs, yet `Stop` has to finish the file and the
    // sound has to be there to take afterwards.
    viewer.Close();
    ASSERT_TRUE(viewer.Stop());

    ASSERT_TRUE(viewer.decoder.HasAudioForRecording());
    const QString sWav = TempPath("Yard.wav");
    ASSERT_TRUE(Await(viewer.decoder.TakeRecordedAudio().SavePCMAudioDataAsync(sWav)));
    EXPECT_NEAR(DurationOf(sWav, "a"), DurationOf(viewer.sFinal), 1);
    EXPECT_NEAR(MeasureTone(RunFfmpeg("-i " + sWav + " -f s16le -"), 8000), 440, 5);
}

TEST(LiveRecording, JpegVideoIsRefused) {
    RtspServer server(nlohmann::json{{"codec", "jpeg"}});
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForPictures(1));
    // Set up before `Start`, which is the call expected to cause the report.
    const ExpectedReports reports({"Unhandled rtspDecoder.videoEncoding:JPEG"});
    EXPECT_FALSE(viewer.Start());
    EXPECT_EQ(viewer.decoder.eRecordingState, RecordingState::Idle);
}

TEST(LiveRecording, AKilledProgramLeavesAFileThatPlays) {
    // The victim is this test again, in a process of its own.
    constexpr char kCamera[] = "KESTROVE_TEST_CAMERA";
    // The variable tells the two roles apart. The parent finds it unset, skips this block and sets
    // it only further down, for the child to inherit.
    if (qEnvironmentVariableIsSet(kCamera)) {
        RecordingViewer viewer(QUrl(qEnvironmentVariable(kCamera)), "Yard");
        ASSERT_TRUE(viewer.WaitForSeconds(1));
        ASSERT_TRUE(viewer.Start());
        ASSERT_TRUE(viewer.WaitForSeconds(7));
        // Waits for the file itself to grow, since received pictures alone do not show that
        // anything has reached the disk.
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(viewer.sBackup).size() > 10'000; }));
        ASSERT_TRUE(viewer.WaitForSeconds(1));
        // SIGKILL cannot be handled, so no destructor finishes the file and the child never goes
        // on to the parent's part below.
        std::raise(SIGKILL);
    }

    const QString sLoop = TempPath("loop.h264");
    RtspServer server(nlohmann::json{{"audio", "aac"}, {"dump", sLoop.toStdString()}});
    // Must come before the start of the process, because a child gets a copy of the environment as
    // it is at that time.
    qputenv(kCamera, server.Url().toEncoded());
    QProcess victim;
    victim.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LiveRecording.AKilled*"});
    ASSERT_TRUE(victim.waitForFinished(-1));
    // For a process ended by a signal, `exitCode` holds the signal's number here. If a check fails
    // in the child, it exits normally with another code, and its output is shown.
    ASSERT_EQ(victim.exitCode(), SIGKILL) << victim.readAll().toStdString();

    // The same names that the child's viewer built from "Yard"; the parent has no viewer of its
    // own to ask.
    const QString sBackup = TempPath("Yard_backup.mp4");
    const QString sFinal = TempPath("Yard.mp4");
    ASSERT_TRUE(Await(MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(sBackup, sFinal)));
    // The child waited for 1 + 7 + 1 = 9 s of pictures. Only 5 s are asked for, since what had not
    // been written when it was killed is lost.
    for (const QString& sPath : {sBackup, sFinal}) ExpectUnbroken(sPath, PictureHashes(sLoop), 5);
}
