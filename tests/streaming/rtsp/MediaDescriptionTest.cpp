/*
 * Turns DESCRIBE answers into media descriptions and checks what the decoder would set up from
 * them: addresses, formats, reasons for failure and remarks. The helper Read wraps an SDP body and
 * optional headers in a response for one fixed requested address, so the expected addresses derive
 * from that address or from a header or control line in the case. Trouble with video ends up in
 * bVideoFailed and a reason, trouble with sound leaves the audio address empty, and a number out
 * of range throws. The last tests call the profile naming and the parameter search directly.
 */
#include "streaming/rtsp/MediaDescription.h"

#include <gmock/gmock.h>

#include "streaming/rtsp/ProfileInfo.h"
#include "streaming/rtsp/RTSPResponse.h"
#include "streaming/rtsp/SDPText.h"
#include "support/Wait.h"

namespace {

// A playable video section without parameter sets. Tests append an audio section to it to see that
// sound does not disturb the video.
const QString kVideo = "m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\na=fmtp:96 packetization-mode=1\na=control:v\n";

// Bodies are written with bare line feeds and get the CRLF of the wire here. sHeaders must bring
// its own CRLF after each header, as the blank line is added directly behind it.
MediaDescription Read(QString sBody, const QString& sHeaders = {}, bool bMuted = false) {
    const RTSPResponse response{
        .iStatus = 200, .sHead = "RTSP/1.0 200 OK\r\n" + sHeaders + "\r\n", .sBody = sBody.replace("\n", "\r\n")};
    return MediaDescription::Read(response, "rtsp://cam/live", bMuted);
}

bool Tells(const MediaDescription& description, const QString& sText) {
    return std::ranges::any_of(description.remarks, [&](const auto& remark) { return remark.sText.contains(sText); });
}

TEST(MediaDescription, ReadsEachTrackFromItsOwnSection) {
    // Both sections use payload type 96, so a search across sections would mix the formats. The
    // rtpmap for 960 must not pass for 96, and the control line of the application section must
    // not replace that of the video.
    const auto d = Read(
        "v=0\na=control:*\n"
        "m=audio 0 RTP/AVP 96\na=rtpmap:96 mpeg4-generic/16000/2\na=control:/sound\n"
        "a=fmtp:96 profile-level-id=15; mode=AAC-hbr; config=1410; SizeLength=13; IndexLength=3; bitrate=32000; "
        "indexDeltaLength=3; CTSDeltaLength=2; randomAccessIndication=1; constantDuration=960\n"
        "m=video 0 RTP/AVP 96 97\na=rtpmap:960 H265/90000\na=rtpmap:96 h264/90000\n"
        "a=fmtp:96 packetization-mode=1;profile-level-id=42e01f;sprop-parameter-sets=Z0I=,aM4=\na=control:track1\n"
        "m=application 0 RTP/AVP 107\na=control:events\n",
        "Content-Base: rtsp://cam/stream\r\n");

    EXPECT_EQ(d.sPlayPath, "rtsp://cam/stream");
    EXPECT_EQ(d.sVideoControlURL, "rtsp://cam/stream/track1");
    EXPECT_EQ(d.rtp.sVideoEncodingName, "H264");
    EXPECT_EQ(d.rtp.Sprop_parameter_sets, "Z0I=,aM4=");
    // Zero, because the parameter sets are in the description; without them the value is above
    // zero.
    EXPECT_EQ(d.rtp.iH264InitializationSizeMax, 0);
    // From 42e01f: 42 is Baseline, the flags e0 include the one that makes it constrained, and 1f
    // is 31, thus level 3.1.
    EXPECT_EQ(d.H264ProfileInfo, "Constrained Baseline Profile Level: 3.1");

    EXPECT_EQ(d.sAudioControlURL, "rtsp://cam/stream/sound");
    const auto& format = d.rtp.auHeaderFormat;
    EXPECT_EQ(std::tie(format.sizeLength, format.indexLength, d.bitrate), std::tuple(13, 3, 32000));
    // DTSDeltaLength is not in the description and stays 0. The others are found although the case
    // of their names varies.
    EXPECT_EQ(std::tie(format.indexDeltaLength, format.CTSDeltaLength, format.DTSDeltaLength), std::tuple(3, 2, 0));
    EXPECT_TRUE(format.randomAccessIndication);
    EXPECT_EQ(d.rtp.constantDuration, 960);
    ASSERT_TRUE(d.Wfx && d.HEAACwf);
    EXPECT_EQ(std::tie(d.Wfx->SamplesPerSec, d.Wfx->Channels, d.Wfx->Size), std::tuple(16000, 2, 2));
    // The config 1410 as two bytes. Its bits read 00010 for AAC LC, 1000 for 16000 Hz and 0010 for
    // two channels, in agreement with the rtpmap.
    EXPECT_THAT(d.HEAACwf->baAudioSpecificConfig, testing::ElementsAre(0x14, 0x10));
    EXPECT_EQ(d.HEAACwf->wfInfo.wAudioProfileLevelIndication, 15);
    EXPECT_TRUE(Tells(d, "Audio:AAC, audio encoding name: MPEG4-GENERIC"));
}

TEST(MediaDescription, ResolvesControlAddresses) {
    // A scheme is recognised in either case and makes the address absolute. A leading slash does
    // not replace the path but is joined to it with a single slash. In the last case the control
    // line belongs to the audio, and with two streams the video without one gets no address.
    const std::pair<QString, QString> cases[] = {
        {"a=control:*\n", "rtsp://cam/live"},
        {"a=control:RTSP://other/x\n", "RTSP://other/x"},
        {"a=control:/1\n", "rtsp://cam/live/1"},
        {"m=audio 0 RTP/AVP 0\na=control:sound\n", ""},
    };
    for (const auto& [sLines, sExpected] : cases) {
        EXPECT_EQ(Read("m=video 0 RTP/AVP 26\n" + sLines).sVideoControlURL, sExpected);
    }
}

// With a single stream there is no doubt which one is meant, so the address used for PLAY serves
// for SETUP as well. That is the session's control address if it has one, otherwise the base from
// the headers, otherwise the requested address.
TEST(MediaDescription, SetsUpALoneStreamWithoutControlAtThePresentationsAddress) {
    struct Case {
        QString sSession, sHeaders, sPlayPath, sVideoControlURL;
    };
    const Case cases[] = {
        {"", "", "rtsp://cam/live", "rtsp://cam/live"},
        {"", "Content-Base: rtsp://cam/stream/\r\n", "rtsp://cam/stream/", "rtsp://cam/stream/"},
        {"", "Content-Location: rtsp://cam/located\r\n", "rtsp://cam/located", "rtsp://cam/located"},
        {"a=control:*\n", "Content-Base: rtsp://cam/stream/\r\n", "rtsp://cam/stream/", "rtsp://cam/stream/"},
        {"a=control:rtsp://cam/aggregate\n", "", "rtsp://cam/aggregate", "rtsp://cam/aggregate"},
        {"a=control:aggregate\n", "", "rtsp://cam/live/aggregate", "rtsp://cam/live/aggregate"},
    };
    for (const auto& [sSession, sHeaders, sPlayPath, sVideoControlURL] : cases) {
        // The session's lines must stand before the m= line, or they would count as the video's
        // own.
        const auto d = Read("v=0\n" + sSession + "m=video 0 RTP/AVP 26\n", sHeaders);
        EXPECT_EQ(d.sPlayPath, sPlayPath) << sSession.toStdString() << sHeaders.toStdString();
        EXPECT_EQ(d.sVideoControlURL, sVideoControlURL) << sSession.toStdString() << sHeaders.toStdString();
    }
    // The session's own address is that of PLAY also where each stream has its own.
    const auto both = Read("v=0\na=control:rtsp://cam/aggregate\nm=video 0 RTP/AVP 26\na=control:v\n");
    EXPECT_EQ(both.sPlayPath, "rtsp://cam/aggregate");
    // The relative name is joined to the presentation's address, not to the session's aggregate
    // address.
    EXPECT_EQ(both.sVideoControlURL, "rtsp://cam/live/v");
    // "*" stands for the presentation's address, not for the session's.
    const auto star = Read("v=0\na=control:rtsp://cam/aggregate\nm=video 0 RTP/AVP 26\na=control:*\n",
                           "Content-Base: rtsp://cam/stream/\r\n");
    EXPECT_EQ(star.sVideoControlURL, "rtsp://cam/stream/");
}

TEST(MediaDescription, LeavesTheTransportToSetupAndRefusesOtherProfiles) {
    // The profile may name TCP or the feedback variant; neither keeps a track from being set up,
    // whichever transport is used later.
    for (const QString sProfile : {"RTP/AVP/TCP", "RTP/AVPF"}) {
        const auto d = Read("m=video 0 " + sProfile + " 26\na=control:v\nm=audio 0 " + sProfile + " 0\na=control:a\n");
        EXPECT_FALSE(d.bVideoFailed) << sProfile.toStdString();
        EXPECT_EQ(d.sVideoControlURL, "rtsp://cam/live/v");
        EXPECT_EQ(d.AudioEncodingCommonName, "G.711 µ-law");
        EXPECT_EQ(d.sAudioControlURL, "rtsp://cam/live/a");
    }
    // The last of these begins like an accepted profile, so comparing the beginning alone would
    // let it through.
    for (const QString sProfile : {"MP2T/AVP", "RTP/SAVP", "RTP/AVP/UDP/X"}) {
        const auto d = Read("m=video 0 " + sProfile + " 96\na=control:v\n");
        EXPECT_TRUE(d.bVideoFailed);
        EXPECT_EQ(d.sVideoFailureInformation,
                  "The video's transport protocol:" + sProfile + " is not supported.  Only RTP/AVP is supported");
    }
    // An unsupported profile for sound leaves a remark instead of failing the video.
    const auto d = Read("m=video 0 RTP/AVP 26\na=control:v\nm=audio 0 RTP/AVP/SAVP 0\na=control:a\n");
    EXPECT_TRUE(Tells(d, "SDP m=audio Transport is not RTP/AVP."));
}

TEST(MediaDescription, ResolvesABaseAgainstTheRequestedAddress) {
    // A base without a scheme is ambiguous. It counts as a host if it starts with an IP address or
    // with the host of the request, as in the fourth case; a plain name such as stream0 is a path
    // on the requested host. Where both headers are present, Content-Base wins.
    const std::pair<QString, QString> cases[] = {
        {"Content-Base: rtsp://other/x/", "rtsp://other/x/"},
        {"Content-Base: 192.168.1.10:554/stream0/", "rtsp://192.168.1.10:554/stream0/"},
        {"Content-Base: 192.168.1.10/stream0", "rtsp://192.168.1.10/stream0"},
        {"Content-Base: cam/stream0/", "rtsp://cam/stream0/"},
        {"Content-Base: [fe80::1]:8554/s/", "rtsp://[fe80::1]:8554/s/"},
        {"Content-Base: //other/x/", "rtsp://other/x/"},
        {"Content-Base: /other/x/", "rtsp://cam/other/x/"},
        {"Content-Base: stream0/", "rtsp://cam/stream0/"},
        {"Content-Location: 10.0.0.2:554/loc", "rtsp://10.0.0.2:554/loc"},
        {"Content-Base: rtsp://base/\r\nContent-Location: rtsp://location/", "rtsp://base/"},
    };
    for (const auto& [sHeader, sPlayPath] : cases) {
        const auto d = Read("m=video 0 RTP/AVP 26\na=control:trackID=1\n", sHeader + "\r\n");
        EXPECT_EQ(d.sPlayPath, sPlayPath);
        // The slash between base and control name is added only where the base does not end with
        // one.
        EXPECT_EQ(d.sVideoControlURL, sPlayPath + (sPlayPath.endsWith('/') ? "" : "/") + "trackID=1");
    }
}

TEST(MediaDescription, SaysWhyVideoCannotBePlayed) {
    const std::pair<QString, QString> cases[] = {
        {"m=audio 0 RTP/AVP 0\n", "Unable to retrieve the video stream information (m=video)."},
        {"m=video 0 RTP/AVP\n", "SDP m=video does not have the correct set of parameters."},
        {"m=video 0 RTP/SAVP 96\n", "The video's transport protocol:RTP/SAVP is not supported."},
        {"m=video 0 RTP/AVP 96\na=rtpmap:96 VP8/90000\n", "The video encoding VP8 is not supported."},
        {"m=video 0 RTP/AVP 34\n", "The video encoding H263 is not supported."},
    };
    for (const auto& [sBody, sReason] : cases) {
        // The control line is there in every case, so the empty video address comes from the
        // failure and not from a missing address. In the first case it falls into the audio
        // section.
        const auto d = Read(sBody + "a=control:v\n");
        EXPECT_TRUE(d.bVideoFailed && d.sVideoControlURL.isEmpty() && d.sVideoFailureInformation.contains(sReason))
            << sReason.toStdString();
    }
    // The payload type does not fit in 32 bits. That is thrown as an Error, unlike the reasons
    // above, which come back in the description.
    EXPECT_THROW(Read("m=video 0 RTP/AVP 99999999999\n"), Error);
}

TEST(MediaDescription, TakesStaticPayloadTypesForWhatTheyMeanAndTriesADynamicOneWithoutRtpmap) {
    // Types 26, 8 and 0 have a fixed meaning in the RTP audio/video profile (JPEG, A-law and
    // µ-law) and need no rtpmap.
    const auto jpeg = Read("m=video 0 RTP/AVP 26\na=control:v\nm=audio 0 RTP/AVP 8\na=control:a\n");
    EXPECT_EQ(jpeg.rtp.iVideoPayloadtype, 26);
    EXPECT_EQ(jpeg.sVideoControlURL, "rtsp://cam/live/v");
    EXPECT_EQ(jpeg.AudioEncodingCommonName, "G.711 A-law");
    EXPECT_EQ(jpeg.sAudioControlURL, "rtsp://cam/live/a");

    // Type 96 has no fixed meaning. The video is tried as H264 and not marked as failed, yet the
    // reason is already filled in for the case that nothing plays. The sound is left out, although
    // its own type is known.
    const auto unknown = Read("m=video 0 RTP/AVP 96\na=control:v\nm=audio 0 RTP/AVP 0\na=control:a\n");
    EXPECT_FALSE(unknown.bVideoFailed);
    EXPECT_EQ(unknown.sVideoFailureInformation, "The video description lacks video RTP payload format.");
    EXPECT_EQ(unknown.sVideoControlURL, "rtsp://cam/live/v");
    EXPECT_EQ(unknown.rtp.sVideoEncodingName, "H264");
    EXPECT_EQ(unknown.sAudioControlURL, "");
}

// The value depends on what is lacking: 100 for H264, 40 for H265. An sprop-parameter-sets entry
// gives the H264 value even under an H265 rtpmap, and the given Server header with an sprop-sps
// leads to 20.
TEST(MediaDescription, WaitsForParameterSetsThatItLacks) {
    const QString sH265 = "m=video 0 RTP/AVP 96\na=rtpmap:96 H265/90000\n";
    EXPECT_EQ(Read(kVideo).rtp.iH264InitializationSizeMax, 100);
    EXPECT_EQ(Read(sH265).rtp.iH264InitializationSizeMax, 40);
    EXPECT_EQ(Read(sH265 + "a=fmtp:96 sprop-parameter-sets=AA==\n").rtp.iH264InitializationSizeMax, 100);
    EXPECT_EQ(Read(sH265 + "a=fmtp:96 sprop-sps=AA==\n", "Server: ESNTD RTSP Sever\r\n").rtp.iH264InitializationSizeMax,
              20);
}

TEST(MediaDescription, SetsUpOnlySoundThatCanBePlayed) {
    // Each case begins with the payload list that completes the m= line; further attributes follow
    // after the line break. The first type in the list decides, and an rtpmap overrides the usual
    // rate of a static type, so type 8 can run at 16000. An unknown encoding, a dynamic type
    // without rtpmap and a rate that is zero or no number give no sound.
    const std::tuple<QString, QString, int> cases[] = {
        {"0 8 101\n", "G.711 µ-law", 8000},
        {"8\na=rtpmap:8 PCMA/16000\n", "G.711 A-law", 16000},
        {"98\na=rtpmap:98 pcma/8000\n", "G.711 A-law", 8000},
        {"98\na=rtpmap:98 G726-32/8000\n", "", 0},
        {"98\n", "", 0},
        {"0\na=rtpmap:0 PCMU/0\n", "", 0},
        {"0\na=rtpmap:0 PCMU/fast\n", "", 0},
    };
    for (const auto& [sLines, sName, iRate] : cases) {
        SCOPED_TRACE(sLines.toStdString());
        const auto d = Read(kVideo + "m=audio 0 RTP/AVP " + sLines + "a=control:a\n");
        EXPECT_EQ(d.AudioEncodingCommonName, sName);
        // The expected 0 stands for a missing Wfx.
        EXPECT_EQ(d.Wfx ? d.Wfx->SamplesPerSec : 0, iRate);
        EXPECT_EQ(d.sAudioControlURL.isEmpty(), sName.isEmpty());
        EXPECT_EQ(d.sVideoControlURL, "rtsp://cam/live/v");
    }
    // Playable sound, but muted: it gets no address and so is not set up.
    EXPECT_EQ(Read(kVideo + "m=audio 0 RTP/AVP 0\na=control:a\n", {}, true).sAudioControlURL, "");
}

TEST(MediaDescription, BuildsNoAACFormatFromIncompleteParameters) {
    // Ends inside the fmtp line, so that each case can append its own parameters.
    const QString sAAC = kVideo + "m=audio 0 RTP/AVP 97\na=rtpmap:97 MPEG4-GENERIC/8000\na=control:a\na=fmtp:97 ";
    const auto d = Read(sAAC + "mode=AAC-hbr;config=1410;profile-level-id=1;sizeLength=13\n");
    EXPECT_FALSE(d.Wfx || d.HEAACwf);
    EXPECT_TRUE(Tells(d, "audio format does not have indexLength"));
    // Three hex digits do not make whole bytes, so no format is built from this config.
    EXPECT_FALSE(Read(sAAC + "mode=AAC-hbr;config=141;profile-level-id=1;sizeLength=13;indexLength=3\n").HEAACwf);
    // Complete up to here. What each case adds is therefore the sole cause of its result: a delta
    // length of 33 bits and a constant duration of 0 are refused, and a duration that is not given
    // becomes 1024.
    const auto sComplete = sAAC + "mode=AAC-hbr;config=1410;profile-level-id=1;sizeLength=13;indexLength=3;";
    EXPECT_FALSE(Read(sComplete + "indexDeltaLength=33\n").HEAACwf);
    EXPECT_FALSE(Read(sComplete + "constantDuration=0\n").HEAACwf);
    EXPECT_EQ(Read(sComplete + "\n").rtp.constantDuration, 1024);
}

TEST(ProfileInfo, NamesProfilesAndLevels) {
    // Three hex bytes: profile, constraint flags, level times ten. In 4D401F the level is 1F, or
    // 31, thus 3.1. With flag 10 set, level 0B (11) reads as 1b, and profile 6E becomes its Intra
    // form. For flags that fit no known profile the name shows them in binary: 08 gives 00001000
    // after the 64. Five digits are too few.
    const std::pair<QString, QString> cases[] = {
        {"4D401F", "Main Profile Level: 3.1"},
        {"640028", "High profile Level: 4"},
        {"42F00B", "Constrained Baseline Profile Level: 1b"},
        {"6E1029", "High 10 Intra profile Level: 4.1"},
        {"640828", "Unknown 6400001000 Level: 4"},
        {"4D401", "Unknown H.264 Profile"},
    };
    for (const auto& [sID, sName] : cases) EXPECT_EQ(DescribeH264Profile(sID), sName);
    EXPECT_EQ(DescribeMPEG4Profile("1"), "Profile level: Simple Profile/Level 1");
    // A number without a known name is shown as it is; one beyond 16 bits throws.
    EXPECT_EQ(DescribeMPEG4Profile("245"), "Profile level: 245");
    EXPECT_THROW(DescribeMPEG4Profile("65536"), Error);
}

TEST(SDPText, FindsParameters) {
    // The name is matched without regard to case and to a blank before the equals sign. An empty
    // value stays empty and does not run on into the next parameter, and modem is not taken for
    // mode.
    EXPECT_EQ(GetSDPParam("timeout", "1234;Timeout =60"), "60");
    EXPECT_EQ(GetSDPParam("config", "config=;mode=AAC-hbr"), "");
    EXPECT_EQ(GetSDPParam("mode", "modem;mode=AAC-hbr"), "AAC-hbr");
}

}  // namespace
