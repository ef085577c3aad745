#include "core/Json.h"
#include "onvif/AllClients.h"
#include "onvif/Samples.h"
#include "onvif/schema/Namespaces.h"
#include "onvif/schema/StoredJson.h"
#include "onvif/schema/XmlCodec.h"
#include "onvif/schema/XmlParser.h"
#include "support/Wait.h"

using namespace onvif;

namespace {

QString Xml(ConstRef value) {
    XmlElement parent;
    WriteXml(parent, "R", ns::tt, value);
    return parent.children.at(0).ToXml().remove(QString(" xmlns=\"%1\"").arg(ns::tt));
}

template <typename T>
T Read(const QString& sXml) {
    T value{};
    ReadXml(ParseXml(Envelope(sXml)).Child("Body")->children.at(0), MutableRef::To(value));
    return value;
}

/// Takes three fresh records of one type.
void CheckRoundTrips(const TypeInfo& type, void* original, void* fromXml, void* fromJson) {
    SCOPED_TRACE(type.sName.toString().toStdString());
    const Field field{&type, &kPlainHolder};
    FillSample({original, field}, AnyLists::Filled);
    const Json stored = ToJson({original, field});

    XmlElement parent;
    WriteXml(parent, "R", ns::tt, {original, field});
    ReadXml(ParseXml(parent.children.at(0).ToXml()), {fromXml, field});
    EXPECT_EQ(Json::diff(stored, ToJson({fromXml, field})), Json::array());

    onvif::detail::ReadJson(Json::parse(stored.dump()), {fromJson, field});
    EXPECT_EQ(Xml({fromJson, field}), Xml({original, field}));
}

template <typename T>
void CheckRoundTrips() {
    T records[3]{};
    CheckRoundTrips(T::kType, &records[0], &records[1], &records[2]);
}

TEST(Records, EveryTypeSurvivesXmlAndStoredJson) {
#define RECORD(Name) CheckRoundTrips<onvif::Name>();
#include "AllRecords.inc"
}

TEST(Records, AreWrittenWithoutWhatIsAbsentOrDefault) {
    EXPECT_EQ(Xml(StreamSetup{}), "<R><Stream>RTP-Unicast</Stream></R>");
    EXPECT_EQ(Xml(AbsoluteFocus{.Position = 0.00001f}), "<R><Position>0.00001</Position></R>");
    EXPECT_EQ(Xml(PTZSpeed{.PanTilt = Vector2D{-0.5f, 0}}), R"(<R><PanTilt x="-0.5" y="0"/></R>)");
    EXPECT_EQ(Xml(SecurityCapabilities{.TLS12 = false}), R"(<R TLS1.2="false"/>)");
    EXPECT_EQ(Xml(SourceReference{.Token = ""}), "<R><Token/></R>");
    EXPECT_EQ(Xml(SourceReference{.Type = "urn:a&b"}), R"(<R Type="urn:a&amp;b"/>)");
    EXPECT_EQ(Xml(ServiceCapabilities1{}), R"(<R MaxLimit="0"/>)");
    EXPECT_EQ(Xml(PTZPresetTourPresetDetail{.Item = true}), "<R><Home>true</Home></R>");
    EXPECT_EQ(Xml(PTZPresetTourPresetDetail{.Item = QString("2")}), "<R><PresetToken>2</PresetToken></R>");
    EXPECT_EQ(Xml(RotateOptions{.DegreeList = {90, 180}}),
              "<R><DegreeList><Items>90</Items><Items>180</Items></DegreeList></R>");
    EXPECT_EQ(Xml(PTZConfigurationOptions{.PTZRamps = {1, 2}}), R"(<R PTZRamps="1 2"/>)");
    EXPECT_THROW(Xml(Transport{.Protocol = TransportProtocol(9)}), Error);
}

TEST(Records, AreReadWhateverTheOrderPrefixAndPlace) {
    const auto settings = Read<ImagingSettings20>(R"(
        <X xsi:type="tt:Unknown" Contrast="3">
          <Sharpness> 5e-1 </Sharpness><other:Brightness>nan</other:Brightness><tt:ColorSaturation/>
          <v:IrCutFilter xmlns:v="urn:maker">Smart</v:IrCutFilter><tt:IrCutFilter>off</tt:IrCutFilter>
          <tt:Extension><tt:ImageStabilization/></tt:Extension><tt:Novelty>1</tt:Novelty>
        </X>)");
    EXPECT_EQ(settings.Sharpness, 0.5f);
    EXPECT_EQ(settings.Brightness, 0.0f);
    EXPECT_EQ(settings.Contrast, 3.0f);
    EXPECT_EQ(settings.IrCutFilter, IrCutFilterMode::OFF);
    EXPECT_FALSE(settings.ColorSaturation);
    EXPECT_FALSE(settings.Extension);
    EXPECT_THROW((void)settings.Extension->Any, Error);

    const auto security = Read<SecurityCapabilities1>(
        "<X><tt:TLS1.1>maybe (</tt:TLS1.1><tt:TLS1.2>true</tt:TLS1.2><tt:X.509Token>TRUE</tt:X.509Token></X>");
    EXPECT_FALSE(security.TLS11);
    EXPECT_TRUE(security.TLS12);
    EXPECT_TRUE(security.X509Token);

    const auto range = Read<FloatRange>("<X><tt:Min>-INF</tt:Min><tt:Max>INF</tt:Max></X>");
    EXPECT_EQ(range.Min, std::numeric_limits<float>::lowest());
    EXPECT_EQ(range.Max, std::numeric_limits<float>::max());
    EXPECT_EQ(Read<Dot11Status>("<X><SignalStrength>Very Good</SignalStrength></X>").SignalStrength,
              Dot11SignalStrength::VeryGood);
    for (const char* number : {"1,5", "2147483648", "1.5", "many"})
        EXPECT_THROW(Read<IntRange>(QString("<X><Min>%1</Min></X>").arg(number)), Error) << number;
}

TEST(Records, TimesAreUtcAndNumbersIgnoreTheLocale) {
    qputenv("TZ", "JST-9");
    QLocale::setDefault(QLocale::German);
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    for (const char* text : {"2024-05-01T12:00:00Z", "2024-05-01T12:00:00", "2024-05-01T07:00:00.0000000-05:00"})
        EXPECT_EQ(Read<QDateTime>(QString("<X>%1</X>").arg(text)), noon) << text;
    EXPECT_EQ(Xml(noon.toLocalTime()), "<R>2024-05-01T12:00:00Z</R>");
    EXPECT_EQ(Xml(QDateTime()), "<R>0001-01-01T00:00:00</R>");
    EXPECT_EQ(Xml(Read<float>("<X>1234.5</X>")), "<R>1234.5</R>");
}

TEST(Records, ExtensionXmlKeepsTheNamespacesThatItsTextsMention) {
    const auto events = Read<EventSubscription>(
        R"(<X><tt:Filter><n:Topic xmlns:n="urn:n" on="1" on="2">tns1:Motion//.</n:Topic></tt:Filter></X>)");
    EventSubscription restored;
    FromJson(ToJson(events), restored);
    EXPECT_EQ(Xml(restored), R"(<R><Filter><n:Topic on="1" xmlns:n="urn:n" )"
                             R"(xmlns:tns1="http://www.onvif.org/ver10/topics">tns1:Motion//.</n:Topic></Filter></R>)");

    const auto service = Read<Service>("<X><tds:Capabilities><A><B>1</B><B>2</B></A></tds:Capabilities></X>");
    EXPECT_EQ(service.Capabilities->ToString(), "<A>\n  <B>1</B>\n  <B>2</B>\n</A>");
    EXPECT_EQ(ToJson(service)["Capabilities"].dump(), R"({"A":{"B":["1","2"]}})");
}

TEST(Records, MixedContentKeepsItsOrder) {
    for (const char* xml : {"<e><n>A</n>B</e>", "<e>1<n>A</n>B<m/>C</e>", "<e>a &amp; <n>b<m>c</m>d</n>e</e>"}) {
        const XmlElement element = ParseXml(xml);
        EXPECT_EQ(element.ToXml(), xml);
        EXPECT_EQ(ParseXml(element.ToString()).ToXml(), xml) << element.ToString().toStdString();
    }
    EXPECT_EQ(ParseXml("<e>1<n>A</n>B<m/>C</e>").Text(), "1BC");

    // Vendor XML in a record goes back as it came, also where the record's own content is mixed.
    const auto encoder = Read<VideoEncoderConfiguration>(
        R"(<X><tt:Name>V</tt:Name><v:Note xmlns:v="urn:v">one <v:b>two</v:b> three</v:Note></X>)");
    EXPECT_THAT(Xml(encoder).toStdString(),
                testing::HasSubstr(R"(<v:Note xmlns:v="urn:v">one <v:b>two</v:b> three</v:Note>)"));
    const auto topic = Read<TopicExpressionType>(R"(<X Dialect="d">tns1:A<b>x</b>/tns1:B<c/></X>)");
    EXPECT_EQ(Xml(topic), R"(<R Dialect="d" xmlns:tns1="http://www.onvif.org/ver10/topics">)"
                          R"(tns1:A<b xmlns="">x</b>/tns1:B<c xmlns=""/></R>)");
}

TEST(Records, ANamespaceDeclarationEndsWithItsElement) {
    const XmlElement root =
        ParseXml(R"(<r xmlns:a="urn:1"><x xmlns:a="urn:2" xmlns:b="urn:3"><a:y/></x><a:z/><b:w/></r>)");
    EXPECT_EQ(root.Find("y")->sNamespace, "urn:2");
    EXPECT_EQ(root.Find("z")->sNamespace, "urn:1");
    EXPECT_EQ(root.Find("w")->sNamespace, "");
    EXPECT_EQ(root.ToXml(), R"(<r><x><a:y xmlns:a="urn:2"/></x><a:z xmlns:a="urn:1"/><w/></r>)");
}

TEST(Records, NestingIsBounded) {
    const auto nested = [](int iLevels) {
        return QString("<a>").repeated(iLevels) + QString("</a>").repeated(iLevels);
    };
    EXPECT_NO_THROW(ParseXml(nested(65)));
    EXPECT_THROW(ParseXml(nested(66)), XmlError);
    EXPECT_THROW(ParseXml(QString("<a>").repeated(66)), XmlError);
}

TEST(StoredJson, HasEveryMemberWithItsFlag) {
    EXPECT_EQ(ToJson(FocusConfiguration20{.AutoFocusMode = AutoFocusMode::MANUAL, .NearLimit = 0.1f}).dump(),
              R"({"AutoFocusMode":1,"DefaultSpeed":0.0,"DefaultSpeedSpecified":false,"NearLimit":0.1,)"
              R"("NearLimitSpecified":true,"FarLimit":0.0,"FarLimitSpecified":false,"Extension":null})");
    EXPECT_EQ(ToJson(std::vector<Config>{{.Name = "", .Type = "tt:Motion"}}).dump(),
              R"([{"Parameters":null,"Name":"","Type":{"Namespace":"http://www.onvif.org/ver10/schema",)"
              R"("Name":"Motion","IsEmpty":false}}])");
    EXPECT_EQ(ToJson(std::vector<Profile>()), nullptr);
}

TEST(StoredJson, ForgivesWhatIsMissingOrUnknownButNotWhatIsWrong) {
    std::vector<PTZNode> nodes;
    FromJson(Json::parse(R"({"token":"","AuxiliaryCommands":"wiper","GeoMove":true,"Later":1,
                             "FixedHomePosition":true,"FixedHomePositionSpecified":false})"),
             nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_FALSE(nodes[0].token.isNull());
    EXPECT_TRUE(nodes[0].Name.isNull());
    EXPECT_THAT(nodes[0].AuxiliaryCommands, testing::ElementsAre("wiper"));
    EXPECT_EQ(nodes[0].GeoMove, true);
    EXPECT_FALSE(nodes[0].FixedHomePosition);

    for (const char* wrong : {R"([7])", R"([{"Name":{}}])", R"([{"MaximumNumberOfPresets":"x"}])",
                              R"([{"Extension":{"Any":[{"a><b":null}]}}])"}) {
        EXPECT_THROW(FromJson(Json::parse(wrong), nodes), Error) << wrong;
        EXPECT_EQ(nodes.at(0).GeoMove, true);
    }
}

TEST(Nullable, CopiesAreIndependent) {
    Transport outer{.Protocol = TransportProtocol::RTSP, .Tunnel = Transport{TransportProtocol::HTTP}};
    Transport copy = outer;
    copy.Tunnel->Protocol = TransportProtocol::TCP;
    EXPECT_EQ(outer.Tunnel->Protocol, TransportProtocol::HTTP);

    Nullable<Transport> chain = outer;
    chain = chain->Tunnel;
    EXPECT_EQ(chain->Protocol, TransportProtocol::HTTP);
}

}  // namespace
