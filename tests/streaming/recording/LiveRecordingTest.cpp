// Recordings of a real RTSP server, made through the decoder.

#include <csignal>

#include <gmock/gmock.h>
#include <QFileInfo>
#include <QProcess>

#include "../rtsp/Viewer.h"
#include "mp4/TranscodeMP4.h"
#include "streaming/rtsp/StreamState.h"
#include "support/ExpectedReports.h"
#include "support/Media.h"
#include "support/MediaJudge.h"
#include "support/Paths.h"
#include "support/RtspServer.h"

namespace {

constexpr int kPicturesPerSecond = 25;

/// A viewer of a playing stream, with the record and stop buttons.
struct RecordingViewer : Viewer {
    RecordingViewer(const QUrl& uri, const QString& sName)
        : Viewer(uri, TransportProtocol::TCP),
          sBackup(TempPath(sName + "_backup.mp4")),
          sFinal(TempPath(sName + ".mp4")) {
        decoder.StartDecoding();
    }

    [[nodiscard]] bool WaitForSeconds(double dSeconds) const {
        const auto iWanted = Received() + dSeconds * kPicturesPerSecond;
        return WaitFor([&] { return Received() >= iWanted; });
    }

    [[nodiscard]] bool Start() {
        const auto file = std::make_shared<MP4::FragmentedFile>(sBackup);
        return Await(Utility::StartFragmentedMP4(file, decoder.RecordingFormat())) && decoder.StartRecording(file);
    }

    [[nodiscard]] bool Stop() {
        const bool bFinished = Await(decoder.StartFinishingRecordingAsync());
        decoder.FinishRecording();
        return bFinished && Await(MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(sBackup, sFinal));
    }

    std::int64_t Received() const { return decoder.State().rtp.iH26xImageFrameCount; }

    QString sBackup;
    QString sFinal;
};

/// The file holds the server's loop of pictures over and over, from its key frame on and with none missing.
void ExpectUnbroken(const QString& sPath, const QStringList& loop, double dSecondsMin) {
    SCOPED_TRACE(sPath.toStdString());
    EXPECT_TRUE(Plays(sPath));
    const QStringList hashes = PictureHashes(sPath);
    EXPECT_GE(hashes.size(), dSecondsMin * kPicturesPerSecond);
    for (int i = 0; i < hashes.size(); ++i) ASSERT_EQ(hashes[i], loop[i % loop.size()]) << "picture " << i;
}

class LiveRecordingOf : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(LiveRecordingOf, TwentySecondsPlayWholeInBothForms) {
    const QString sCodec = GetParam();
    nlohmann::json streams;
    for (const int iSlices : {1, 4}) {
        const std::string sName = std::to_string(iSlices);
        streams.push_back({{"path", "/" + sName},
                           {"codec", GetParam()},
                           {"audio", "aac"},
                           {"slices", iSlices},
                           {"dump", TempPath(sName.c_str() + ('.' + sCodec)).toStdString()}});
    }
    RtspServer server(streams);
    RecordingViewer viewers[] = {{server.Url("/1"), "1"}, {server.Url("/4"), "4"}};

    for (auto& viewer : viewers) ASSERT_TRUE(viewer.WaitForSeconds(1.5));
    for (auto& viewer : viewers) ASSERT_TRUE(viewer.Start());
    EXPECT_EQ(viewers[0].decoder.eRecordingState, RecordingState::Recording);
    ASSERT_TRUE(viewers[0].WaitForSeconds(19));
    for (auto& viewer : viewers) {
        ASSERT_TRUE(viewer.Stop());
        viewer.decoder.Dispose();
    }

    for (auto& viewer : viewers) {
        const QStringList loop = PictureHashes(QString(viewer.sFinal).chopped(3) + sCodec);
        for (const QString& sPath : {viewer.sBackup, viewer.sFinal}) {
            ExpectUnbroken(sPath, loop, 20);
            EXPECT_NEAR(PacketsOf(sPath, "v", 7.7).front().dTime, 7, 0.01);
        }
        EXPECT_NEAR(DurationOf(viewer.sFinal, "a"), DurationOf(viewer.sFinal), 1);
        EXPECT_NEAR(MeasureTone(RunFfmpeg("-i " + viewer.sFinal + " -vn -f s16le -"), 16'000), 440, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(, LiveRecordingOf, testing::Values("h264", "h265"),
                         [](const auto& info) { return info.param; });

TEST(LiveRecording, OutlastsARestartOfTheServer) {
    SetTimeScale(0.2);
    RtspServer server(nlohmann::json{{"audio", "aac"}});
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForSeconds(1));
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(viewer.WaitForSeconds(3));
    server.Restart({{"audio", "aac"}, {"width", 480}});
    ASSERT_TRUE(viewer.WaitForPictures(1, 480));
    ASSERT_TRUE(viewer.WaitForSeconds(2));
    ASSERT_TRUE(viewer.Stop());

    EXPECT_TRUE(Plays(viewer.sFinal));
    const double dLength = DurationOf(viewer.sFinal);
    EXPECT_GT(dLength, 5);
    EXPECT_NEAR(dLength, static_cast<double>(PacketsOf(viewer.sFinal).size()) / kPicturesPerSecond, 0.1);
    EXPECT_NEAR(DurationOf(viewer.sFinal, "a"), dLength, 1);
}

TEST(LiveRecording, G711GoesToTheSideFileEvenWhenTheDecoderIsDisposedOfFirst) {
    RtspServer server(nlohmann::json{{"audio", "pcmu"}});
    RecordingViewer viewer(server.Url(), "Yard");
    ASSERT_TRUE(viewer.WaitForSeconds(1));
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(viewer.WaitForSeconds(1));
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
    const ExpectedReports reports({"Unhandled rtspDecoder.videoEncoding:JPEG"});
    EXPECT_FALSE(viewer.Start());
    EXPECT_EQ(viewer.decoder.eRecordingState, RecordingState::Idle);
}

TEST(LiveRecording, AKilledProgramLeavesAFileThatPlays) {
    // The victim is this test again, in a process of its own.
    constexpr char kCamera[] = "KESTROVE_TEST_CAMERA";
    if (qEnvironmentVariableIsSet(kCamera)) {
        RecordingViewer viewer(QUrl(qEnvironmentVariable(kCamera)), "Yard");
        ASSERT_TRUE(viewer.WaitForSeconds(1));
        ASSERT_TRUE(viewer.Start());
        ASSERT_TRUE(viewer.WaitForSeconds(7));
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(viewer.sBackup).size() > 10'000; }));
        ASSERT_TRUE(viewer.WaitForSeconds(1));
        std::raise(SIGKILL);
    }

    const QString sLoop = TempPath("loop.h264");
    RtspServer server(nlohmann::json{{"audio", "aac"}, {"dump", sLoop.toStdString()}});
    qputenv(kCamera, server.Url().toEncoded());
    QProcess victim;
    victim.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LiveRecording.AKilled*"});
    ASSERT_TRUE(victim.waitForFinished(-1));
    ASSERT_EQ(victim.exitCode(), SIGKILL) << victim.readAll().toStdString();

    const QString sBackup = TempPath("Yard_backup.mp4");
    const QString sFinal = TempPath("Yard.mp4");
    ASSERT_TRUE(Await(MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(sBackup, sFinal)));
    for (const QString& sPath : {sBackup, sFinal}) ExpectUnbroken(sPath, PictureHashes(sLoop), 5);
}
