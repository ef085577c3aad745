/*
 * Checks how camera and device records pass to JSON and back, and how an ONVIF device picks among
 * its profiles. The record tests compare exact text, so the order of members, null against an
 * empty string and derived values all count. The device tests build an ONVIFDevice through Read or
 * WithMediaProfiles and ask for a profile or configuration by size, token or encoding. Several of
 * them call the same device again after changing it, so the order of their lines is part of what
 * they check.
 */
#include <gtest/gtest.h>

#include "cameras/NVTInfoUniversal.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/RecordJson.h"
#include "core/Json.h"
#include "platform/Error.h"
#include "support/Wait.h"

namespace {

// Goes through the JSON library's conversion for Record, so malformed values surface here as
// exceptions, which RefusesValuesThatDoNotFit relies on.
template <typename Record>
Record Read(const QByteArray& text) {
    return ParseJson(text).get<Record>();
}

TEST(RecordJson, WritesEveryMemberInOrder) {
    // The make is an empty string and the model a null one; they must come out as "" and null, not
    // as the same thing.
    NVTInfo camera("Tür \"1\"", "", {}, "10.0.0.1", "admin", "secret");
    camera.gID = QUuid("0A1B2C3D-0000-1111-2222-333344445555");
    camera.listCustomCommands = {{"Light", "http://10.0.0.1/on"}};
    // The whole text is compared, so a member that is added, moved or given another default has to
    // be changed here too. Enumerations are written as numbers, two of them with a readable twin:
    // transportProtocol 3 beside "RtspOverHttp" and videoEncoding 2 beside "H264".
    EXPECT_EQ(
        ToJsonBytes(camera),
        R"({"gID":"0a1b2c3d-0000-1111-2222-333344445555","sName":"Tür \"1\"","sMake":"","sModel":null,)"
        R"("sAddress":"10.0.0.1","sUserName":"admin","sPassword":"secret","mvtTye":0,"onvifDevice":null,)"
        R"("bONVIFInfoPending":false,"sONVIFStreamingProfileToken":null,"iONVIF_RTSP_OverwritePort":-1,)"
        R"("transportProtocol":3,"sTransportProtocolM2":"RtspOverHttp","videoEncoding":2,"sVideoEncoding":"H264",)"
        R"("sUriSnapshot":null,"sUriAudioOutput":null,"bForcedDigitalPTZ":false,"bJPEGSingleView":false,)"
        R"("listCustomCommands":[{"sName":"Light","sCommand":"http://10.0.0.1/on"}],"bIsMuted":true,)"
        R"("bIsMutedSingleView":false,"stretch":1,"bActive":true,"fAudioVolume":1.0,"IsPTCapable":false,)"
        R"("IsZoomCapable":false})");
}

TEST(RecordJson, ReadsBackWhatItWrote) {
    const auto camera = Read<NVTInfo>(R"({"sName":"","mvtTye":1,"transportProtocol":0,"videoEncoding":3,"stretch":2,
        "sVideoEncoding":"MJPEG","fAudioVolume":0.1,"bIsMuted":false,"IsZoomCapable":true,"unknown":[1],
        "onvifDevice":{"sAddress":"cam:81","sSnapshotUri":"http://cam/s","sDeviceXAddr":"ignored","eVE":2,
            "listUnsupportedFunctions":["PTZ"],"dictMediaUriHTTPStream":{"a":"b"},
            "aPTZConfiguration":[{"token":"p","PanTiltLimits":{}}],
            "capabilities":{"Device":{"XAddr":"https://192.168.0.2/onvif/device"}},
            "aPofile":[{"token":"t","VideoEncoderConfiguration":{"Encoding":2},"VideoAnalyticsConfiguration":{
                "AnalyticsEngineConfiguration":{"AnalyticsModule":[
                    {"Name":"m","Type":{"Namespace":"urn:x","Name":"Motion","IsEmpty":false}}]}}}]}})");
    const Json json = camera;
    // The second writing is compared with the first, not with the input, because the input holds
    // an unknown member and derived ones that are not kept as given.
    EXPECT_EQ(Json(Read<NVTInfo>(ToJsonBytes(json))), json);

    EXPECT_EQ(json["sName"], "");
    EXPECT_EQ(json["sVideoEncoding"], "MJPEG");
    EXPECT_EQ(json["sTransportProtocolM2"], "RtspUnicast");
    // A float of 0.1 widened to double would print as 0.10000000149011612, so the text is checked
    // rather than the number.
    EXPECT_EQ(json["fAudioVolume"].dump(), "0.1");
    EXPECT_EQ(json["iONVIF_RTSP_OverwritePort"], -1);
    // The input has no IsPTCapable and says true for IsZoomCapable, yet they read true and false:
    // both are worked out from the rest of the record, and what a file says of them has no effect.
    EXPECT_EQ(json["IsPTCapable"], true);
    EXPECT_EQ(json["IsZoomCapable"], false);

    const Json& device = json["onvifDevice"];
    // Pins the number of members written for a device, so a new one is noticed even if no line
    // here names it.
    EXPECT_EQ(device.size(), 60u);
    EXPECT_EQ(device["sDeviceXAddr"], "http://cam:81/onvif/device");
    EXPECT_EQ(device["sSnapshotUri"], "http://cam/s");
    EXPECT_EQ(device["profileH264"]["token"], "t");
    EXPECT_EQ(device["dictMediaUriHTTPStream"].dump(), R"({"a":"b"})");
    EXPECT_EQ(device["listUnsupportedFunctions"].dump(), R"(["PTZ"])");
}

TEST(RecordJson, RefusesValuesThatDoNotFit) {
    // Wrong kinds at the top level, a malformed UUID, members of the wrong kind, a text that
    // mvtTye cannot take and a number too large for stretch must each throw, not fall back to a
    // default.
    for (const char* text : {"[]", "null", R"({"gID":"x"})", R"({"sName":{}})", R"({"mvtTye":"WEBCAM"})",
                             R"({"onvifDevice":3})", R"({"listCustomCommands":{}})", R"({"stretch":1e99})"}) {
        EXPECT_THROW(Read<NVTInfo>(text), Error) << text;
    }
}

/// Each profile is "encoding width height", or "" for one without video. Its token is its index.
ONVIFDevice WithMediaProfiles(const QStringList& profiles) {
    ONVIFDevice device;
    for (const QString& sProfile : profiles) {
        auto& profile = device.aMediaProfiles.emplace_back();
        // The new profile is already in the list, hence the minus one: the first gets token "0".
        profile.token = QString::number(device.aMediaProfiles.size() - 1);
        // Leaves Configurations unset, which is how a profile without video looks to the choosing
        // code.
        if (sProfile.isEmpty()) continue;
        auto& encoder = profile.Configurations.emplace().VideoEncoder.emplace();
        encoder.Encoding = sProfile.section(' ', 0, 0);
        encoder.Resolution.emplace().Width = sProfile.section(' ', 1, 1).toInt();
        encoder.Resolution->Height = sProfile.section(' ', 2, 2).toInt();
    }
    return device;
}

// Among H264 profiles the closest pixel count wins, and the first of equals. For 800000 wanted,
// 1280x720 is 921600, off by 121600, while 640x360 is 230400, off by 569600. Encoding comes before
// size: H265 at 320x240 beats H264 and JPEG of the exact size. The 2000000000 square has 4e18
// pixels, far beyond 32 bits, and must not wrap round to a small count. An empty list gives no
// profile.
TEST(ONVIFDevice, ChoosesAMediaProfileBySize) {
    const struct {
        QStringList profiles;
        int iWanted;
        QString sChosen;
    } cases[] = {
        {{"H264 640 360", "H264 1280 720", "H264 1920 1080"}, 800000, "1"},
        {{"H264 1920 1080", "H264 1280 720", "H264 1280 720", "H264 640 360"}, 800000, "1"},
        {{"H264 2560 1440", "H264 1920 1080"}, 1920 * 1080, "1"},
        {{"H264 1920 1080", "H264 2560 1440"}, 1920 * 1080, "0"},
        {{"H264 1920 1080", "H264 1920 1081", "H264 1280 720"}, 1920 * 1080, "0"},
        {{"H264 2560 1440", "H264 1920 1200", "H264 1920 1080", "H264 1920 1200"}, 1920 * 1080, "2"},
        {{"H264 1280 720", "H264 1920 1080", "H264 2560 1440"}, 1920 * 1080, "1"},
        {{"H264 640 360", "H264 1280 720", "H264 1280 720"}, 1920 * 1080, "1"},
        {{"JPEG 1920 1080", "H264 1920 1080", "H265 320 240"}, 1920 * 1080, "2"},
        {{"H264 2000000000 2000000000", "H264 1920 1080"}, 1, "1"},
        {{"", "H264 1920 1080"}, 1920 * 1080, "1"},
        {{"", "JPEG 640 360"}, 1920 * 1080, "1"},
        {{"MPV4-ES 640 360", ""}, 1, "1"},
        {{}, 1, "none"},
    };
    for (const auto& [profiles, iWanted, sChosen] : cases) {
        const auto profile = WithMediaProfiles(profiles).GetMediaProfile(iWanted);
        EXPECT_EQ(profile ? profile->token : "none", sChosen) << profiles.join(", ").toStdString();
    }
    // 2x2 is exactly the 4 pixels wanted, and the profile without an encoder ahead of it must be
    // passed over.
    EXPECT_EQ(WithMediaProfiles({"", "H265 2 2"}).GetOptimalMediaProfile(4, "H265")->token, "1");
}

// Viewing and recording profiles are kept apart. Choosing a JPEG one moves the single view's token
// only, while profileH264 keeps what it had; choosing an H265 one moves both, so despite its name
// profileH264 can hold H265. The flag is false for the profiles of aPofile and true for those of
// aMediaProfiles.
TEST(ONVIFDevice, RecordsTheViewedProfileUnlessItIsJPEG) {
    auto device = Read<ONVIFDevice>(R"({
        "aPofile":[{"token":"main","VideoEncoderConfiguration":{"Encoding":"H264"}},
                   {"token":"jpeg","VideoEncoderConfiguration":{"Encoding":"JPEG"}}]})");
    device.ChooseViewingProfile("jpeg", false);
    EXPECT_EQ(device.sSingleViewProfileToken(), "jpeg");
    EXPECT_EQ(device.profileH264()->token, "main");

    auto media2 = WithMediaProfiles({"H264 1920 1080", "H265 2560 1440", "JPEG 640 360"});
    media2.ChooseViewingProfile("1", true);
    EXPECT_EQ(media2.sSingleViewProfileToken(), "1");
    EXPECT_EQ(media2.profileH264()->token, "1");
    media2.ChooseViewingProfile("2", true);
    EXPECT_EQ(media2.sSingleViewProfileToken(), "2");
    EXPECT_EQ(media2.profileH264()->token, "1");
}

// Shows the order of the search. "a" is in both lists and aPofile wins, so "hidden" stays unseen;
// "b" has no configuration in aPofile and falls through to aMediaProfiles; "c" is in neither and
// gets the device's first source.
TEST(ONVIFDevice, FindsAProfilesConfigurationOrTheFirst) {
    auto device = Read<ONVIFDevice>(R"({
        "aPofile":[{"token":"a","VideoSourceConfiguration":{"token":"media"}},{"token":"b"}],
        "aMediaProfiles":[{"token":"a","Configurations":{"VideoSource":{"token":"hidden"}}},
                          {"token":"b","Configurations":{"VideoSource":{"token":"media2"},"PTZ":{"token":"ptz"}}}],
        "aVideoSourceConfiguration":[{"token":"first"},{"token":"second"}]})");
    EXPECT_EQ(device.GetVideoSourceConfiguration("a")->token, "media");
    EXPECT_EQ(device.GetVideoSourceConfiguration("b")->token, "media2");
    EXPECT_EQ(device.GetVideoSourceConfiguration("c")->token, "first");
    EXPECT_TRUE(device.bIsPTZ("b"));
    EXPECT_FALSE(device.bIsPTZ("a"));
    // With the last fallback gone, an unknown token gives an empty result.
    device.aVideoSourceConfiguration.clear();
    EXPECT_FALSE(device.GetVideoSourceConfiguration("c"));
}

TEST(ONVIFDevice, KeepsItsH264ProfileUnlessItControlsAccess) {
    auto device = Read<ONVIFDevice>(R"({"aPofile":[{"token":"bare"},
        {"token":"jpeg","VideoEncoderConfiguration":{"Encoding":0}},
        {"token":"h264","VideoEncoderConfiguration":{"Encoding":2}}]})");
    // A service without a namespace must do no harm to the search through the others.
    device.services.emplace_back();
    // The blanks and capitals are deliberate: the namespace has to be recognised in spite of both.
    device.services.emplace_back().Namespace = " HTTP://WWW.ONVIF.ORG/VER10/ACCESSCONTROL/WSDL ";
    // This empty answer must not be remembered, since the same device has to find a profile once
    // the service is another.
    EXPECT_FALSE(device.profileH264());
    EXPECT_FALSE(device.bSupportProfileG());

    device.services.back().Namespace = "http://www.onvif.org/ver10/recording/wsdl";
    EXPECT_TRUE(device.bSupportProfileG());
    EXPECT_EQ(device.profileH264()->token, "h264");
    // The profile found before is kept, so it outlives the list it came from.
    device.aPofile.clear();
    EXPECT_EQ(device.profileH264()->token, "h264");
}

}  // namespace
