// The decoder against cameras that play in every common client although their answers are odd, each over every
// transport, all the way to moving pictures and sound.

#include <gmock/gmock.h>
#include <QCryptographicHash>

#include "Viewer.h"
#include "streaming/rtsp/StreamState.h"
#include "support/Playback.h"
#include "support/ScriptedRtsp.h"
#include "support/Wait.h"

namespace {

using nlohmann::json;
using enum TransportProtocol;

// The pitch in Hz of the sound that the camera sends.
constexpr int kTone = 500;  // tests/rig/live_media.py

// The part that every description starts with; the media sections of a quirk are appended to it.
const std::string kSession = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Camera\r\nt=0 0\r\n";
const std::string kJPEG = "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:trackID=1\r\n";
const std::string kPCMU = "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=2\r\n";
const std::string kSDP = "Content-Type: application/sdp\r\n";
/// H.264 whose parameter sets the description names in `sSets`.
std::string H264(const std::string& sSets) {
    // The sets go in as one list separated by commas. Names in braces, such as {sps}, are left for
    // the camera to fill in.
    return "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1;sprop-parameter-sets=" +
           sSets + "\r\na=control:trackID=1\r\n";
}
/// The VPS, SPS and PPS of an H.265 stream.
const std::string kH265Sets =
    "QAEMAf//AWAAAAMAkAAAAwAAAwAelZgJ,QgEBAWAAAAMAkAAAAwAAAwAeoCCDFllZrkyvAWgIAAADAAgAAAMAyEA=,RAHBc9CJ";

/// A camera that plays what `media` says and describes it with those headers and that description.
json Options(const std::string& sHeaders, const std::string& sDescription, const json& media, json options = {}) {
    // Only the answers to SETUP and PLAY carry the session. GET is answered in HTTP, for the
    // transport that wraps RTSP in it.
    const auto sOK = kOK + "Session: 4711;timeout=60\r\n";
    options["script"] = {
        {"GET", Always("HTTP/1.0 200 OK\r\n\r\n")},
        {"DESCRIBE", Always(kOK + sHeaders + "Content-Length: {length}\r\n\r\n" + kSession + sDescription)},
        {"SETUP", Always(sOK + "Transport: {transport}\r\n\r\n")},
        {"PLAY", Always(sOK + "\r\n")},
        {"OPTIONS", Always(kOK + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n")},
        {"TEARDOWN", Always(kOK + "\r\n")},
    };
    // Set last, like the script above, so a "media" or "script" entry in the given options would
    // be replaced.
    options["media"] = media;
    return options;
}

struct Quirk {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the others.
    std::string sName;
    json options;
    // Has a query, so that a track's address must be formed from a URL that does not end in a
    // plain path.
    QString sPath = "/live?channel=1";
    /// The access units in each packet of sound; none where the sound is not to be set up.
    int iUnits = 1;
};

// Must stay below the strings above: they are built at start-up in the order of this file, and the
// entries copy them. An entry that lists "addresses" also says which URLs the camera is to be
// asked for.
const Quirk kQuirks[] = {
    {"NoContentType", Options("", kJPEG + kPCMU, {{"video", "jpeg"}, {"audio", "pcmu"}})},
    {"SchemelessContentBase",
     Options(kSDP + "Content-Base: 127.0.0.1:{port}/stream0/\r\n", kJPEG + kPCMU,
             {{"video", "jpeg"}, {"audio", "pcmu"}},
             {{"addresses",
               {"rtsp://127.0.0.1:{port}/stream0", "rtsp://127.0.0.1:{port}/stream0/",
                "rtsp://127.0.0.1:{port}/stream0/trackID=1", "rtsp://127.0.0.1:{port}/stream0/trackID=2"}}}),
     "/stream0"},
    {"DigestOfEveryRequest", Options(kSDP, kJPEG + kPCMU, {{"video", "jpeg"}, {"audio", "pcmu"}},
                                     {{"digest", {{"user", "admin"}, {"password", "se:cr@t"}}}})},
    {"SeveralAACUnitsAPacket",
     Options(kSDP,
             kJPEG + "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 mpeg4-generic/16000/1\r\na=fmtp:97 streamtype=5; "
                     "profile-level-id=15; mode=AAC-hbr; config={config}; sizeLength=13; indexLength=3; "
                     "indexDeltaLength=3\r\na=control:trackID=2\r\n",
             {{"video", "jpeg"}, {"audio", "aac"}, {"units", 4}}),
     "/live?channel=1", 4},
    {"StaticTypesWithoutRtpmapPCMU",
     Options(kSDP, "m=video 0 RTP/AVP 26\r\na=control:trackID=1\r\nm=audio 0 RTP/AVP 0\r\na=control:trackID=2\r\n",
             {{"video", "jpeg"}, {"audio", "pcmu"}})},
    {"StaticTypesWithoutRtpmapPCMA",
     Options(kSDP, "m=video 0 RTP/AVP 26\r\na=control:trackID=1\r\nm=audio 0 RTP/AVP 8\r\na=control:trackID=2\r\n",
             {{"video", "jpeg"}, {"audio", "pcma"}})},
    {"LoneStreamWithoutControl",
     Options(kSDP, "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\n", {{"video", "jpeg"}},
             {{"addresses", {"rtsp://127.0.0.1:{port}/live?channel=1"}}}),
     "/live?channel=1", 0},
    {"InterleavedProfileInMediaLines",
     Options(kSDP,
             "m=video 0 RTP/AVP/TCP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:trackID=1\r\n"
             "m=audio 0 RTP/AVP/TCP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=2\r\n",
             {{"video", "jpeg"}, {"audio", "pcmu"}})},
    {"SPSAndTwoPPSOnlyInTheDescription",
     Options(kSDP, H264("{sps},{pps},{pps}"), {{"video", "h264"}, {"in_band", false}}), "/live?channel=1", 0},
    {"PicturesReferToTheSecondPPSOfTheDescription",
     Options(kSDP, H264("{sps},{pps},{pps1}"), {{"video", "h264"}, {"in_band", false}, {"second_pps", true}}),
     "/live?channel=1", 0},
    {"SetsOfAnotherCodecInTheDescription", Options(kSDP, H264(kH265Sets), {{"video", "h264"}}), "/live?channel=1", 0},
    {"DynamicTypeWithoutRtpmap",
     Options(kSDP, "m=video 0 RTP/AVP 96\r\na=control:trackID=1\r\n" + kPCMU, {{"video", "h264"}, {"audio", "pcmu"}}),
     "/live?channel=1", 0},
};

class CameraQuirk : public testing::TestWithParam<std::tuple<Quirk, TransportProtocol>> {};
// Runs every quirk over every transport. The empty first argument leaves the names without a
// prefix, and the function below joins quirk and transport with an underscore.
INSTANTIATE_TEST_SUITE_P(, CameraQuirk, testing::Combine(testing::ValuesIn(kQuirks), kEveryTransport),
                         [](const auto& info) {
                             return std::get<Quirk>(info.param).sName + "_" +
                                    ToString(std::get<TransportProtocol>(info.param)).toStdString();
                         });

/// Waits for so many different pictures.
bool WaitForMovingPictures(const Viewer& viewer, std::size_t iCount) {
    // Holds hashes of the pixels, so a picture that comes again with the same content does not
    // count twice. A frozen stream that delivers one image over and over stays at a size of 1.
    std::set<QByteArray> seen;
    PicturePtr last;
    return WaitFor([&] {
        const auto picture = viewer.canvas->LastPicture();
        // Remembers the current picture and goes on only if it is not the one seen at the last
        // poll, which saves converting and hashing it again.
        if (picture && std::exchange(last, picture) != picture) {
            const auto image = picture->ToImage();
            seen.insert(QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                                 QCryptographicHash::Md5));
        }
        return seen.size() >= iCount;
    });
}

TEST_P(CameraQuirk, PlaysMovingPicturesAndWholeSound) {
    const auto& [quirk, protocol] = GetParam();
    const Loudspeaker loudspeaker;
    // The options are constant here, so the "script" entry must exist; Options() always sets it.
    ScriptedRtsp camera(quirk.options["script"], quirk.options);
    // Declared after the camera and the loudspeaker, so it is destroyed before them.
    Viewer viewer(camera.Url({}, quirk.sPath), protocol);
    // Given for every quirk, though only one camera asks for them. The password contains ':' and
    // '@', which separate the parts of a URL, and is therefore handed over apart from the address.
    viewer.decoder.sUserName = "admin";
    viewer.decoder.sPassword = "se:cr@t";
    viewer.decoder.StartDecoding();

    // Ends the test if no picture comes, since the encoding, the parameter sets and the counters
    // below depend on a running stream.
    ASSERT_TRUE(viewer.WaitForPictures(1));
    EXPECT_TRUE(WaitForMovingPictures(viewer, 10));
    if (viewer.decoder.videoEncoding() == VideoEncoding::H264) {
        // A recording is made with the stream's own parameter sets, whatever else the description names.
        const auto sps = viewer.decoder.GetSPS();
        const auto pps = viewer.decoder.pPS();
        ASSERT_FALSE(sps.empty() || pps.empty());
        // The low five bits of the first byte are the H.264 unit type: 7 is an SPS and 8 a PPS. An
        // empty set was ruled out above, so the first byte exists.
        EXPECT_EQ(sps[0] & 0x1F, 7);
        EXPECT_EQ(pps[0] & 0x1F, 8);
        EXPECT_EQ(viewer.decoder.RecordingFormat().iWidth, 320);
    }

    // A reference, so that the waits below see the counters go up while the stream plays.
    const auto& rtp = viewer.decoder.State().rtp;
    if (quirk.iUnits > 0) {
        // Every access unit of every packet becomes a sample of its own, and is heard.
        EXPECT_TRUE(WaitFor([&] { return rtp.uiAudioPacketCount > 20; }));
        // With 4 units a packet, 25 packets must have given 100 samples; a packet passed on as one
        // sample would give only 25.
        EXPECT_EQ(rtp.uiAudioDataCount, quirk.iUnits * rtp.uiAudioPacketCount);
        EXPECT_TRUE(WaitFor([&] {
            const auto abLatest = loudspeaker.Heard().right(Loudspeaker::kSampleRate);
            // Needs more than a second of sound before it measures, and then looks only at the
            // latest part, so that a disturbed start does not count. Anything between 490 and 510
            // Hz passes.
            return loudspeaker.Seconds() > 1 && std::abs(MeasureTone(abLatest, Loudspeaker::kSampleRate) - kTone) < 10;
        }));
    } else {
        // The one request is for the video; sound that the description offers as well must not be
        // set up.
        EXPECT_EQ(camera.Requests("SETUP").size(), 1);
    }

    viewer.Close();
    // The camera is still running here, so it can receive the request that ends the session.
    EXPECT_TRUE(camera.WaitForRequest("TEARDOWN"));
    // Only the first request of each layer may lack its answer to a challenge.
    const int iChallenges = !quirk.options.contains("digest") ? 0 : protocol == HTTP ? 2 : 1;
    // Compared after TEARDOWN, so that the last request counts too. Over HTTP, the request that
    // opens the tunnel and the first RTSP request inside it are each refused once, which makes 2;
    // a camera without digest refuses none.
    EXPECT_EQ(camera.Refusals().size(), iChallenges);
}

}  // namespace
