/*
 * Checks the choices made among what a camera offers: the profile to view, the profile for JPEG,
 * the video source and the audio encoder. The inputs are built in memory, with tokens that say
 * what they are, so an expected result is simply the token of the chosen entry, or an empty text
 * for none. Several cases differ only in the order of equal candidates, since ties must be settled
 * the same way each time.
 */
#include "cameras/setup/ConfigurationChoice.h"

#include "support/Wait.h"

using namespace IPSecurity;

namespace {

/// From a text such as "1280x720 jpeg ptz", which is also the token. Without "jpeg", "h265" or "mpeg4" it is H.264.
onvif::Profile MakeProfile(const QString& sText) {
    onvif::Profile profile;
    profile.token = sText;
    if (sText.contains("ptz")) profile.PTZConfiguration.emplace();
    // Comes after the PTZ line, so a profile without video can still have PTZ. It leaves the
    // encoder absent, not empty.
    if (sText.contains("no video")) return profile;
    auto& encoder = profile.VideoEncoderConfiguration.emplace();
    // H.265 is marked as MPEG4 with a flag set, so the choice has to look at the flag to tell it
    // from real MPEG4.
    encoder.Encoding = sText.contains("jpeg")                              ? onvif::VideoEncoding::JPEG
                       : sText.contains("mpeg4") || sText.contains("h265") ? onvif::VideoEncoding::MPEG4
                                                                           : onvif::VideoEncoding::H264;
    encoder.bDeviceSaidH265 = sText.contains("h265");  // as the first media service reports it
    encoder.Resolution.emplace().Width = sText.section('x', 0, 0).toInt();
    // Cuts at the blank first: "1280x720 jpeg" gives "1280x720" and then "720". With " jpeg" still
    // attached, toInt would return 0.
    encoder.Resolution->Height = sText.section(' ', 0, 0).section('x', 1).toInt();
    return profile;
}

TEST(ConfigurationChoice, ViewingProfiles) {
    struct Case {
        QStringList profiles;
        bool bPreferPTZ;
        QString sSingleView;
        QString sJPEG;
    };
    // The first case expects 1920x1080 although 1366x768 fits the window exactly, so nearness to
    // the window is not the whole rule. 1280x720 and 720x1280 both have 921,600 pixels: the single
    // view takes the first, JPEG the last. The sides of 2147483647 multiply to about 4.6e18, too
    // much for 32 bits, and must not wrap to a size that looks near.
    const Case cases[]{
        {{"2560x1440", "1920x1080", "1366x768"}, false, "1920x1080", ""},
        {{"640x360", "1280x720", "1920x1080", "800x600"}, false, "1920x1080", ""},
        {{"no video", "640x360"}, false, "640x360", ""},
        {{"no video"}, false, "", ""},
        {{"640x360", "1280x720 ptz", "1920x1080 jpeg"}, true, "1280x720 ptz", ""},
        {{"640x360", "1280x720 ptz", "1920x1080"}, false, "1280x720 ptz", ""},
        {{"640x480 jpeg", "1280x720 jpeg", "720x1280 jpeg"}, false, "1280x720 jpeg", "720x1280 jpeg"},
        {{"2147483647x2147483647", "1920x1080"}, false, "1920x1080", ""},
        // A JPEG profile is viewed only when no profile gives H.264 or H.265.
        {{"2560x1440", "1920x1080 jpeg"}, false, "2560x1440", "1920x1080 jpeg"},
        {{"1920x1080 jpeg", "2560x1440 h265"}, false, "2560x1440 h265", "1920x1080 jpeg"},
        {{"640x360 mpeg4", "1920x1080 jpeg"}, false, "1920x1080 jpeg", "1920x1080 jpeg"},
        {{"640x360", "1280x720 jpeg ptz", "1920x1080"}, false, "1920x1080", "1280x720 jpeg ptz"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.profiles.join(", ").toStdString());
        std::vector<onvif::Profile> profiles;
        for (const auto& sText : expected.profiles) profiles.push_back(MakeProfile(sText));
        const auto chosen = ChooseViewingProfiles(profiles, {1366, 768}, expected.bPreferPTZ);
        EXPECT_EQ(chosen.singleView ? chosen.singleView->token : "", expected.sSingleView);
        EXPECT_EQ(chosen.jpeg ? chosen.jpeg->token : "", expected.sJPEG);
    }
}

TEST(ConfigurationChoice, VideoSourceIsTheFirstOfTheClosest) {
    std::vector<onvif::VideoSourceConfiguration> sources(2);
    sources[0].token = "large";
    sources[0].Bounds = onvif::IntRectangle{.x = 0, .y = 0, .width = 1920, .height = 1080};
    sources[1].token = "small";
    sources[1].Bounds = onvif::IntRectangle{.x = 0, .y = 0, .width = 1280, .height = 720};
    EXPECT_EQ(FindOptimalVideoSourceConfiguration(sources, 1280, 720), "small");
    // 1600x900 is 320 by 180 away from both sources, a tie that the first one wins. By number of
    // pixels "small" would be nearer, 518,400 against 633,600.
    EXPECT_EQ(FindOptimalVideoSourceConfiguration(sources, 1600, 900), "large");
}

TEST(ConfigurationChoice, AudioEncoder) {
    using enum onvif::AudioEncoding;
    // The tokens are the indexes. AAC goes before G711 and G711 before G726. Among equals the
    // first AAC or G711 is taken, but of two G726 encoders the last.
    const std::pair<std::vector<onvif::AudioEncoding>, QString> cases[]{
        {{G711, G726, AAC, AAC}, "2"}, {{G726, G711, G711, G726}, "1"}, {{G726, G726}, "1"}, {{}, ""}};
    for (const auto& [encodings, sExpected] : cases) {
        std::vector<onvif::AudioEncoderConfiguration> encoders(encodings.size());
        for (std::size_t i = 0; i < encoders.size(); ++i) {
            encoders[i].token = QString::number(i);
            encoders[i].Encoding = encodings[i];
        }
        EXPECT_EQ(FindOptimalAudioEncoderConfiguration(encoders), sExpected);
    }
}

}  // namespace
