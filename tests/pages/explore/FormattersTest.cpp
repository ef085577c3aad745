/*
 * Checks the texts that the explorer makes of ONVIF records, without an app or a device. A test
 * fills a record by hand, often leaving optional parts out, and compares the whole text or its
 * telling part. Flat makes line breaks visible as "|", and EntriesOf does the same for answers
 * that become titled entries. The expected texts fix how an absent value, a default value and a
 * set value differ.
 */
#include <gtest/gtest.h>

#include "onvif/clients/DeviceClient.h"
#include "onvif/schema/Media.h"
#include "onvif/schema/PTZ.h"
#include "onvif/schema/XmlParser.h"
#include "pages/explore/explorer/Answers.h"
#include "pages/explore/texts/LabelledLines.h"
#include "pages/explore/texts/UtilityExplore.h"

namespace {

using namespace UtilityExplore;

/// With "|" for each line break.
QString Flat(QString sText) {
    // Only the pair "\r\n" is replaced; a lone "\n" stays in the text and makes a comparison fail.
    return sText.replace("\r\n", "|");
}

// The type of the answer selects the Fill overload. Each entry becomes "Title=Information", in the
// order in which it was added.
template <typename Answer>
QStringList EntriesOf(const Answer& answer) {
    ExploreItem item;
    ExploreAnswers::Fill(item, answer);
    QStringList entries;
    for (const auto& entry : item.entries) entries << entry.Title + "=" + Flat(entry.Information);
    return entries;
}

// One element for several tests: some texts show it as markup, "<Tint>warm</Tint>", others only as
// its value, "warm".
const onvif::XmlElement kVendorElement{.sName = "Tint", .sText = "warm"};

TEST(ExploreTexts, AVideoSourceShowsNoValueThatTheDeviceLeftOut) {
    onvif::VideoSource source;
    source.token = "S";
    source.Framerate = 12.5f;
    source.Resolution = onvif::VideoResolution{640, 360};
    EXPECT_EQ(Flat(VideoSourceToFormatedString(source)), "Token: S|Resolution: 640x360");

    // The imaging values of the extension come first in the text, before the frame rate, and the
    // older Imaging block comes after it.
    auto& modern = source.Extension.emplace().Imaging.emplace();
    // Present but unset: the mode shows its default, OFF, and the level stays blank. In the older
    // block, which has no backlight part, the mode is blank as well.
    modern.BacklightCompensation.emplace();
    // A zero that was set must appear as "Contrast: 0", while a missing contrast leaves the label
    // alone.
    modern.Contrast = 0;
    // A float third is printed with seven digits, 0.3333333.
    source.Imaging.emplace().Sharpness = 1.0f / 3;
    EXPECT_EQ(Flat(VideoSourceToFormatedString(source)),
              "Token: S|Resolution: 640x360|Backlight compensation mode: OFF|Backlight compensation level: |"
              "Brightness: |Color Saturation: |Contrast: 0|IR Cut Filter: |Sharpness: |Frame Rate: 12.5|"
              "Backlight compensation mode: |Backlight compensation level: |Brightness: |Color Saturation: |"
              "Contrast: |IR Cut Filter: |Sharpness: 0.3333333");

    onvif::VideoSourceConfiguration configuration;
    configuration.Extension.emplace().Rotate.emplace();
    EXPECT_TRUE(Flat(VideoSourceConfigurationToFormatedString(configuration)).endsWith("mode: OFF|Rotate degree: 0"));
}

TEST(ExploreTexts, ImagingSettingsListOnlyWhatIsSet) {
    onvif::ImagingSettings20 settings;
    settings.Brightness = 50;
    settings.Exposure.emplace().Gain = 2;
    settings.Exposure->MaxExposureTime = 40000;
    // The unset contrast and sharpness get no line at all, whereas the backlight and white balance
    // labels stay with blank values. A double "|" is an empty line between groups.
    EXPECT_EQ(Flat(ImagingSettingsToString(settings)),
              "Back-light Compensation: |Backlight compensation mode: |Backlight compensation level: |Brightness: 50|"
              "Exposure gain: 2|Max Exposure Time: 40000||White Balance: |White Balance Mode: |"
              "White Balance Cb Gain: |White Balance Cr Gain: ||Wide Dynamic Range: |Wide Dynamic Range: N/A");
}

TEST(ExploreTexts, PTZRecordsSurviveWithoutTheirRequiredParts) {
    onvif::PTZNode node;
    node.Name = "Head";
    node.AuxiliaryCommands = {"wiper", "light"};
    EXPECT_EQ(Flat(PTZNodeToFormatedString(node)),
              "Name: Head|Token: |Home Position: False|Max # of presets: 0|Auxiliary Commands:wiper,light");

    onvif::PTZSpaces spaces;
    // The space has an X range but no Y range, so the text reads "X:-1 - 1 Y: - " and the missing
    // limits stay blank.
    spaces.AbsolutePanTiltPositionSpace = {{.URI = "a", .XRange = onvif::FloatRange{-1, 1}}};
    spaces.ZoomSpeedSpace = {{.URI = "b"}, {.URI = "c", .XRange = onvif::FloatRange{0, 0.5f}}};
    EXPECT_EQ(Flat(PTZSpacesToString(spaces)),
              "|Absolute Pan/Tilt Position Space:a X:-1 - 1 Y: - |Zoom Speed Space:b Range: - |c Range:0 - 0.5");

    // The options list the same spaces in another form: the pan/tilt space "a" gets an X and a Y
    // range, the zoom spaces "b" and "c" only an X range.
    onvif::PTZConfigurationOptions options{.Spaces = spaces, .PTZRamps = {1, 2}};
    options.PTControlDirection.emplace().EFlip.emplace().Mode = {onvif::EFlipMode::OFF, onvif::EFlipMode::ON};
    EXPECT_EQ(Flat(PTZConfigurationOptionsToString(options)),
              "|Electrical flip: OFF,ON|PTZ Ramp: 1,2|PTZ Spaces: |a, X range: -1 - 1 + Y range:   - |"
              "b, X range:  - |c, X range: 0 - 0.5");

    // Nothing is set here, so speeds and limits must come out as labels with blanks instead of
    // failing on absent parts.
    const QString sBare = Flat(PTZConfigurationToString(onvif::PTZConfiguration{}));
    EXPECT_TRUE(sBare.contains("|Default Pan/Tilt Speed: x- y-|"));
    EXPECT_TRUE(sBare.endsWith("|Zoom limits X Range:  - |E-Flip: |Reverse :"));
}

TEST(ExploreTexts, AnEncoderShowsTheEncodingThatTheDeviceNamed) {
    onvif::VideoEncoderConfiguration encoder;
    encoder.Encoding = onvif::VideoEncoding::H264;
    // The flag wins over the enumeration: Encoding is H264, yet the text says H265.
    encoder.bDeviceSaidH265 = true;
    // Only the line for the address type in use appears; the empty IPv4 text gets none.
    encoder.Multicast.emplace().Address = onvif::IPAddress{onvif::IPType::IPv6, "", "ff02::1"};
    encoder.Any = {kVendorElement};
    EXPECT_EQ(Flat(VideoEncoderConfigurationToFormatedString(encoder)),
              "Name: |Token: |Use Count: 0|Encoding: H265|Quality: 0||Multicast Address type: IPv6|"
              "Multicast IP6 Address: ff02::1|Multicast port: 0|Multicast TTL (for IP6): 0|"
              "Multicast auto start(i.e. persistent streaming): False|<Tint>warm</Tint>");
}

TEST(ExploreTexts, AnalyticsModulesShowMarkupAndRulesShowValues) {
    onvif::Config config{.Name = "Motion", .Type = "tt:Cell"};
    config.Parameters = onvif::ItemList{.SimpleItem = {{"Level", "3"}}, .ElementItem = {{kVendorElement, "Look"}}};
    // The part that a module and a rule have in common. After it the module shows its element as
    // markup and the rule shows the element's value.
    const QString sModule =
        "Module name: Motion|Module type: tt:Cell|Simple item name: Level value:3|Element item name: Look|";

    onvif::VideoAnalyticsConfiguration analytics;
    // The second module has a name only, so its type line stays blank and no item lines follow.
    analytics.AnalyticsEngineConfiguration.emplace().AnalyticsModule = {config, {.Name = "Tamper"}};
    analytics.RuleEngineConfiguration.emplace().Rule = {config};
    EXPECT_EQ(Flat(VideoAnalyticsConfigurationToString(analytics)),
              "Name: |Token: |Use Count: 0|Analytics Engine Configuration: " + sModule +
                  "<Tint>warm</Tint>|Module name: Tamper|Module type: |" + sModule + "warm");

    onvif::MetadataConfiguration metadata;
    metadata.AnalyticsEngineConfiguration = analytics.AnalyticsEngineConfiguration;
    // Analytics is still unset, so the engine configuration is left out, although there is one,
    // and the text ends with the timeout.
    EXPECT_TRUE(MetadataConfigurationToString(metadata).endsWith("Session Timeout:"));
    // Setting the flag brings the engine configuration in, even with the value false: what counts
    // is that the device gave a value.
    metadata.Analytics = false;
    EXPECT_TRUE(Flat(MetadataConfigurationToString(metadata)).contains("|Analytics: False|Analytics Engine Conf"));
}

TEST(ExploreTexts, ExtensionValuesAreTheirTextsInDocumentOrder) {
    EXPECT_EQ(ElementsToString({}), "");
    // Text after a child element is kept in its place: 1, then 2, 3 and 4 from the nested
    // elements, then 5. Each element starts on a new line.
    EXPECT_EQ(
        Flat(ElementsToString({onvif::ParseXml("<e><n>A</n>B</e>"), onvif::ParseXml("<e>1<n>2<m>3</m>4</n>5</e>")})),
        "|AB|12345");
}

TEST(ExploreAnswers, DeviceAnswersGiveEntriesOnlyForWhatIsThere) {
    onvif::Capabilities capabilities;
    capabilities.Imaging.emplace().XAddr = "http://i";
    auto& io = capabilities.Device.emplace().IO.emplace();
    io.RelayOutputs = 2;
    io.Extension = onvif::IOCapabilitiesExtension{.Any = {kVendorElement}, .AuxiliaryCommands = {"a", "b"}};
    // Device comes before Imaging although Imaging was filled first, so the order is that of the
    // formatter. The vendor element appears here as its value.
    EXPECT_EQ(EntriesOf(capabilities), (QStringList{"Device=Address: |Relay Outputs: 2|Auxiliary commands: a,b|warm",
                                                    "Imaging=|XAddress: http://i"}));

    // A service without a namespace is titled "N/A", and its missing version leaves "V." with no
    // numbers.
    EXPECT_EQ(EntriesOf(onvif::GetServicesResponse{.Service = {{.XAddr = "http://s"}}}),
              QStringList{"N/A=|http://s|V.|"});

    // FromDHCP is not set, so the address from DHCP is held back and only the search domains are
    // listed.
    onvif::DNSInformation dns{.SearchDomain = {"lan", "home"}, .DNSFromDHCP = {{.IPv4Address = "10.0.0.1"}}};
    EXPECT_EQ(EntriesOf(dns), QStringList{"Search domain=lan|home"});
    dns.FromDHCP = true;
    // With the flag set the address appears, ahead of the search domains.
    EXPECT_EQ(EntriesOf(dns).first(), "DNS from DHCP=10.0.0.1");

    onvif::NetworkZeroConfiguration zero{.InterfaceToken = "eth0", .Enabled = true, .Addresses = {"169.254.1.1"}};
    // The additional interface is empty: its missing token reads "N/A", it counts as not enabled,
    // and it has no address entry.
    zero.Extension.emplace().Additional.emplace_back();
    EXPECT_EQ(EntriesOf(zero), (QStringList{"Interface Token=eth0", "Enabled=True", "Addresses=169.254.1.1",
                                            "Interface Token=N/A", "Enabled=False", "Extension="}));
}

TEST(ExploreAnswers, TheSnapshotAddressIsShownWithoutItsPassword) {
    // The empty profile contributes no entries, so the only one is the snapshot address, whose
    // password value is replaced by "***".
    const auto item = ExploreAnswers::ProfileItem({}, "http://cam/snap.jpg?password=hunter2");
    ASSERT_EQ(item.entries.size(), 1u);
    EXPECT_EQ(item.entries[0].Information, "http://cam/snap.jpg?password=***");
}

}  // namespace
