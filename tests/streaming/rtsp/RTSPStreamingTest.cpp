// The decoder against GStreamer's RTSP server, all the way to pictures and sound.

#include <gmock/gmock.h>
#include <QCryptographicHash>
#include <QProcess>

extern "C" {
#include <libavutil/frame.h>
}

#include "Viewer.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/rtsp/StreamState.h"
#include "support/Paths.h"
#include "support/Playback.h"
#include "support/RtspServer.h"

namespace {

using nlohmann::json;
using enum TransportProtocol;

// The password holds ':' and '@', which separate the parts of a URL's user info. Start sets it on
// the decoder as a field, so it needs no escaping.
const json kDigestUser{{"user", "admin"}, {"password", "se:cr@t"}};
constexpr int kTone = 500;

void Start(Viewer& viewer, const QString& sPassword = "se:cr@t") {
    viewer.decoder.sUserName = "admin";
    viewer.decoder.sPassword = sPassword;
    viewer.decoder.StartDecoding();
}

/// The hashes of the pictures in a file, as the ffmpeg program decodes them.
std::set<QByteArray> SourceHashes(const QString& sFile) {
    std::set<QByteArray> hashes;
    // In framemd5 output a picture's line begins with its stream index and ends with its MD5 as 32
    // hex digits, while header lines begin with '#'. Equal pictures fall together in the set.
    for (const auto& line : RunFfmpeg("-i " + sFile + " -f framemd5 -").split('\n')) {
        if (line.startsWith("0,")) hashes.insert(line.right(32));
    }
    return hashes;
}

// Hashes the bytes that framemd5 hashes for planar 4:2:0: the luma plane, then both chroma planes
// at half width and height. Rows are added one at a time because linesize may be wider than the
// picture, and padding would change the result. For 320x240 that is 76800 + 2 * 19200 = 115200
// bytes.
QByteArray Hash(const AVFrame& frame) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const int iPlane : {0, 1, 2}) {
        const int iShift = iPlane == 0 ? 0 : 1;
        for (int y = 0; y < frame.height >> iShift; ++y) {
            hash.addData(QByteArrayView(frame.data[iPlane] + y * frame.linesize[iPlane], frame.width >> iShift));
        }
    }
    return hash.result().toHex();
}

struct Format {
    std::string sCodec;
    int iSlices;
    std::string sAudio;
};

class RTSPPlayback : public testing::TestWithParam<std::tuple<Format, TransportProtocol>> {};
// Runs six formats over each transport. The function at the end builds the test's name from the
// parameters, such as "h264x4_aac_" followed by the transport.
INSTANTIATE_TEST_SUITE_P(, RTSPPlayback,
                         testing::Combine(testing::Values(Format{"h264", 1, "pcmu"}, Format{"h264", 4, "aac"},
                                                          Format{"h265", 1, "aac"}, Format{"h265", 4, "pcma"},
                                                          Format{"jpeg", 1, "pcmu"}, Format{"jpeg", 1, "aac"}),
                                          kEveryTransport),
                         [](const auto& info) {
                             const auto& format = std::get<Format>(info.param);
                             return format.sCodec + "x" + std::to_string(format.iSlices) + "_" + format.sAudio + "_" +
                                    ToString(std::get<TransportProtocol>(info.param)).toStdString();
                         });

// Compares exact hashes, so a single wrong pixel fails. The source has to give 25 different
// pictures, of which 20 must be seen, as polling may miss some. A failed ASSERT leaves just this
// function, not the calling test.
void ExpectSourcePictures(const Viewer& viewer, const QString& sSource) {
    const auto source = SourceHashes(sSource);
    ASSERT_EQ(source.size(), 25u);
    std::set<QByteArray> shown;
    PicturePtr last;
    EXPECT_TRUE(WaitFor([&] {
        const auto picture = viewer.canvas->LastPicture();
        // Polling may meet the same picture many times. exchange stores the current one and
        // returns the one before, so a picture is hashed only when it differs from the last.
        if (picture && std::exchange(last, picture) != picture) shown.insert(Hash(picture->Frame()));
        return shown.size() >= 20;
    }));
    EXPECT_THAT(shown, testing::IsSubsetOf(source));
}

TEST_P(RTSPPlayback, GivesTheSourcesPicturesAndTone) {
    const auto& [format, protocol] = GetParam();
    // Declared before the camera and the viewer, so it is there before any sound is played and is
    // destroyed after them.
    const Loudspeaker loudspeaker;

    const bool bJPEG = format.sCodec == "jpeg";
    const auto sSource = TempPath("source." + QString::fromStdString(format.sCodec));
    RtspServer camera({{"codec", format.sCodec},
                       {"slices", format.iSlices},
                       {"audio", format.sAudio},
                       {"tone", kTone},
                       {"color", bJPEG ? "0x2080c0" : ""},
                       {"dump", sSource.toStdString()}},
                      kDigestUser);
    Viewer viewer(camera.Url(), protocol);
    Start(viewer);
    ASSERT_TRUE(viewer.WaitForPictures(1));

    if (bJPEG) {
        // These JPEG pictures are not compared by hash. The camera sends one plain color instead,
        // and the differences of red, green and blue from 0x20, 0x80 and 0xc0 together must stay
        // under 18.
        const auto color = viewer.canvas->LastPicture()->ToImage().pixelColor(300, 200);
        EXPECT_LT(std::abs(color.red() - 0x20) + std::abs(color.green() - 0x80) + std::abs(color.blue() - 0xc0), 18);
        EXPECT_EQ(QImage::fromData(viewer.decoder._abJPEG).size(), QSize(320, 240));
    } else {
        ExpectSourcePictures(viewer, sSource);
    }
    EXPECT_EQ(ToString(viewer.decoder.videoEncoding()).toLower().toStdString(), format.sCodec);
    EXPECT_TRUE(WaitFor([&] { return viewer.decoder.VideoInfo().contains("Resolution: 320x240\r\nEncoding: "); }));

    // A player that is catching up plays faster, so only the latest half second is judged.
    EXPECT_TRUE(WaitFor([&] {
        // The argument of right() is in bytes: with two bytes to a sample, kSampleRate bytes are
        // half a second.
        const auto abLatest = loudspeaker.Heard().right(Loudspeaker::kSampleRate);
        return loudspeaker.Seconds() > 1 && std::abs(MeasureTone(abLatest, Loudspeaker::kSampleRate) - kTone) < 10;
    }));

    viewer.Close();
    EXPECT_TRUE(WaitFor([&] { return camera.Count("TEARDOWN") == 1; }));
}

TEST(RTSPStreaming, SoftwarePathGivesTheSourcesPictures) {
    for (const std::string sCodec : {"h264", "h265"}) {
        const auto sSource = TempPath("source." + QString::fromStdString(sCodec));
        RtspServer camera({{"codec", sCodec}, {"slices", 4}, {"dump", sSource.toStdString()}});
        Viewer viewer(camera.Url(), TCP);
        viewer.decoder.bUseOpenSouce = true;
        viewer.decoder.StartDecoding();
        ASSERT_TRUE(viewer.WaitForPictures(1));
        ExpectSourcePictures(viewer, sSource);
        EXPECT_TRUE(viewer.decoder.bgraLast());
    }
}

TEST(RTSPStreaming, AWrongPasswordIsSentOnce) {
    RtspServer camera(json::object(), kDigestUser);
    Viewer viewer(camera.Url(), TCP);
    Start(viewer, "wrong");
    ASSERT_TRUE(viewer.WaitForStatus("Unable to authenticate the user for RTSP."));
    RunFor(500ms);  // nothing more goes
    // The challenge to the first request, which carries no credentials, then the refusal of the password, which
    // comes with a new nonce, answered once, and the refusal of that.
    EXPECT_EQ(viewer.statuses.count("RTSP authorization request received. Authorizing..."), 3);
    // DESCRIBE was sent, yet the count stays 0: the server counts none that failed to
    // authenticate.
    EXPECT_EQ(camera.Count("DESCRIBE"), 0);
}

TEST(RTSPStreaming, TimeStampsWrapWithoutAJump) {
    // Starts 45000 ticks before the 32-bit time stamp wraps, half a second at the 90 kHz video
    // clock, so the wrap comes around the 13th picture at 25 a second. Waiting for more than 30
    // puts it well behind.
    RtspServer camera({{"timestamp", 0xFFFF'FFFFu - 45'000}});
    Viewer viewer(camera.Url(), TCP);
    viewer.decoder.StartDecoding();
    const auto& rtp = viewer.decoder.State().rtp;
    ASSERT_TRUE(WaitFor([&] { return rtp.iH26xImageFrameCount > 30; }));
    // The queue counts on from zero across the wrap: with 31 pictures the last stands at 30 *
    // 90000 / 25 = 108000.
    EXPECT_EQ(rtp.VideoTimeStampQueue.back(), (rtp.iH26xImageFrameCount - 1) * kTicksPerSecond / 25);
}

TEST(RTSPStreaming, KeepsAShortSessionAlive) {
    RtspServer camera(json::object(), {{"session_timeout", 2}});
    Viewer viewer(camera.Url(), UDP);
    viewer.decoder.StartDecoding();
    // Two of each method show that the keep-alives go on after the first exchange, in which the
    // answer to OPTIONS makes GET_PARAMETER known.
    EXPECT_TRUE(WaitFor([&] { return camera.Count("OPTIONS") >= 2 && camera.Count("GET_PARAMETER") >= 2; }));
    EXPECT_GT(viewer.decoder.fDataRateMbits, 0.05);
}

class RTSPOutage : public testing::TestWithParam<TransportProtocol> {
protected:
    // Shortens the waits, then lets more than 100 packets and a picture arrive, so that the outage
    // strikes a stream that is truly running.
    void SetUp() override {
        SetTimeScale(0.15);
        Start(viewer);
        ASSERT_TRUE(WaitFor([&] { return viewer.decoder.State().transport.uiRTPRTCPPacketCount > 100; }));
        ASSERT_TRUE(viewer.WaitForPictures(1));
    }

    // The camera comes first because the viewer is built with its address; it is also destroyed
    // last.
    RtspServer camera{{{"audio", "pcmu"}}, kDigestUser};
    Viewer viewer{camera.Url(), GetParam()};
};
INSTANTIATE_TEST_SUITE_P(, RTSPOutage, kEveryTransport, testing::PrintToStringParamName());

TEST_P(RTSPOutage, PictureReturnsAfterAFreeze) {
    camera.Freeze();
    ASSERT_TRUE(viewer.WaitForStatus("Connection timed out. Trying to reconnect..."));
    // The camera is thawed only after a second connection has been tried, so the picture must
    // return through a reconnect and not by the old connection waking up.
    ASSERT_TRUE(viewer.WaitForStatus("Connecting with socket ID 2"));
    EXPECT_EQ(viewer.decoder.bVideoPlayStarted, std::nullopt);
    camera.Thaw();
    EXPECT_TRUE(viewer.WaitForPictures(10));
}

TEST_P(RTSPOutage, PictureReturnsInItsNewSizeAfterAMinuteWithoutPower) {
    camera.Stop();
    ASSERT_TRUE(viewer.WaitForStatus("Error in communication with the device: "));
    RunFor(Scaled(60s));
    // The viewer keeps the address it was given, so the camera has to come back on the same one.
    // Pictures are then awaited by their new width of 480, which none from before the outage has.
    camera.Restart({{"width", 480}, {"height", 272}, {"audio", "pcmu"}});
    ASSERT_TRUE(viewer.WaitForPictures(10, 480));
    EXPECT_TRUE(WaitFor([&] { return viewer.decoder.iWidth == 480 && viewer.decoder.iHeight == 272; }));
}

TEST(RTSPStreaming, KeepsTryingWhileTheNetworkIsDown) {
    // Adds or removes an address on the loopback device, which needs the rights to change the
    // network. execute returns the exit code, 0 for success, so a machine without the program or
    // the rights fails the first ASSERT.
    const auto address = [](const QString& sVerb) {
        return QProcess::execute("/sbin/ip", {"address", sVerb, "10.88.0.1/32", "dev", "lo"});
    };
    SetTimeScale(0.15);
    ASSERT_EQ(address("add"), 0);
    RtspServer camera;
    auto uri = camera.Url();
    // The viewer reaches the camera by the added address alone. Deleting it cuts the connection
    // while the server itself keeps running.
    uri.setHost("10.88.0.1");
    Viewer viewer(uri, TCP);
    viewer.decoder.StartDecoding();
    ASSERT_TRUE(WaitFor([&] { return viewer.decoder.State().transport.uiRTPRTCPPacketCount > 100; }));

    ASSERT_EQ(address("delete"), 0);
    ASSERT_TRUE(viewer.WaitForStatus("Lost connection to: 10.88.0.1 port: ", 2));
    ASSERT_EQ(address("add"), 0);
    EXPECT_TRUE(viewer.WaitForPictures(10));
}

}  // namespace
