/*
 * Checks the texts that view models and imaging helpers show for ONVIF records, above all what
 * they print when parts of a record are absent. Records are filled from short pieces of stored
 * JSON or set member by member, then compared with the exact text, line breaks and trailing blanks
 * included.
 */
#include "cameras/ViewModels.h"

#include <gtest/gtest.h>

#include "cameras/ImagingTexts.h"
#include "core/Json.h"
#include "onvif/schema/StoredJson.h"
#include "onvif/schema/XmlParser.h"
#include "support/Wait.h"

namespace {

// The pointer to member tells the compiler both the view model and the record type, so one helper
// serves them all. Only that member is filled; the others keep their defaults.
template <typename ViewModel, typename T>
QString TextOf(T ViewModel::* member, const char* json) {
    ViewModel item;
    onvif::FromJson(Json::parse(json), item.*member);
    return item.ToString();
}

// A name of "%1" must come out unchanged, not be taken for a place marker when the text is put
// together. Missing sizes print as 0x0, an empty preset name gives way to the token, and a null
// profile gives an empty text. An audio encoder with no encoding named reads as G711, and a track
// without a type as Video.
TEST(ViewModels, DescribeTheirRecords) {
    const auto media = &MediaProfileViewModel::profile;
    const auto media2 = &Media2ProfileViewModel::mediaProfile;
    const std::pair<QString, QString> cases[] = {
        {TextOf(media,
                R"({"Name":"P","VideoEncoderConfiguration":{"Encoding":2,"Resolution":{"Width":8,"Height":6}}})"),
         "P(H264:8x6)"},
        {TextOf(media, R"({"Name":"P","VideoEncoderConfiguration":{}})"), "P(No Video Encoder Configuration)"},
        {TextOf(media, "null"), ""},
        {TextOf(media2, R"({"Name":"%1","Configurations":{"VideoEncoder":{"Encoding":"H265","Resolution":{}}}})"),
         "%1(H265:0x0)"},
        {TextOf(media2, R"({"Name":"P"})"), "P(No Video Encoder Configuration)"},
        {TextOf(&PresetViewModel::Preset, R"({"Name":"","token":"3"})"), "3"},
        {TextOf(&VideoSourceViewModel::vs, R"({"token":"s"})"), "s (0x0)"},
        {TextOf(&VideoSourceConfigurationViewModel::vsc, R"({"token":"c","Bounds":{"width":4,"height":3}})"),
         "c (4x3)"},
        {TextOf(&AudioEncoderConfigurationViewModel::aec, R"({"Name":"A","token":"a"})"), "A (G711)"},
        {TextOf(&AudioEncoderConfigurationViewModel::aec, R"({"Name":"None"})"), "None"},
        {TextOf(&DeviceRecordingViewModel::grri,
                R"({"Configuration":{"Content":"Rec","Source":{"Name":"Cam1","Location":"Hall"}},"Tracks":{"Track":[
                    {"Configuration":{"Description":"V"}},{"Configuration":{"Description":"A","TrackType":1}}]}})"),
         "Rec\r\nSource: Cam1(Hall)\r\nV(Video) A(Audio) "},
        {TextOf(&DeviceRecordingViewModel::grri, "{}"), "\r\nSource: ()\r\n"},
    };
    for (const auto& [sText, sExpected] : cases) EXPECT_EQ(sText, sExpected);
}

TEST(ViewModels, NameTheEncodingThatTheCameraNamed) {
    // The Media service's schema has no H.265, so the encoder reads as MPEG-4 and remembers what the camera said.
    MediaProfileViewModel hevc;
    onvif::FromJson(Json::parse(R"({"Name":"P","VideoEncoderConfiguration":{"Name":"E","Encoding":1,
                                    "Resolution":{"Width":8,"Height":6}}})"),
                    hevc.profile);
    // Set by hand after reading, as Encoding 1 alone would be shown as MPEG-4.
    hevc.profile->VideoEncoderConfiguration->bDeviceSaidH265 = true;
    EXPECT_EQ(hevc.ToString(), "P(H265:8x6)");
    // The configuration shown by itself must honour the flag as well, not just the profile around
    // it.
    EXPECT_EQ(VideoEncoderConfigurationViewModel{*hevc.profile->VideoEncoderConfiguration}.ToString(), "E (H265)");
}

TEST(ImagingTexts, WriteShortNumbersInTheUsersRegion) {
    // The default is process-wide and is picked up by QLocale objects made afterwards, so it is
    // set before any text is built.
    QLocale::setDefault(QLocale::German);
    onvif::WhiteBalance20 balance;
    // As a double this float is 1234.0999755859375; the text must be the short "1234,1", with a
    // decimal comma and no grouping point.
    balance.CbGain = 1234.1f;
    // Elements that the schema does not know are appended as XML. The Cr gain is left unset, so
    // its label stands with nothing after it.
    balance.Extension.emplace().Any.push_back(onvif::ParseXml("<Tint>2</Tint>"));
    EXPECT_EQ(IPSecurity::GetWhiateBalanceText(balance),
              "\r\nWhite Balance Mode: AUTO\r\nWhite Balance Cb Gain: 1234,1\r\nWhite Balance Cr Gain: "
              "\r\n<Tint>2</Tint>");
    // An empty record still gives both labels, without values.
    EXPECT_EQ(IPSecurity::GetBacklightCompensationText({}),
              "\r\nBacklight compensation mode: \r\nBacklight compensation level: ");
}

}  // namespace
