#include "cameras/discovery/DiscoveryMessages.h"

#include <gtest/gtest.h>

#include "support/Wait.h"

namespace {

const QByteArray kAnswer =
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" )"
    R"(xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" )"
    R"(xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:x="urn:other">)"
    R"(<SOAP-ENV:Header><x:Address>not this one</x:Address></SOAP-ENV:Header><SOAP-ENV:Body><d:ProbeMatch>)"
    R"(<a:Address>urn:uuid:1</a:Address><d:Types>tds:Device  dn:NetworkVideoTransmitter</d:Types>)"
    R"(<d:Scopes>onvif://www.onvif.org/name/Old ONVIF://WWW.ONVIF.ORG/NAME/Küchen%20Tür )"
    "onvif://www.onvif.org/type/video_encoder\n onvif://www.onvif.org/hardware/X1 "
    R"(ONVIF://WWW.ONVIF.ORG/HARDWARE/no onvif://www.onvif.org/location/city/Oslo</d:Scopes>)"
    R"(<d:XAddrs>http://10.0.0.7/onvif http://[fe80::1]/onvif</d:XAddrs></d:ProbeMatch></SOAP-ENV:Body>)"
    R"(</SOAP-ENV:Envelope>)";

QByteArray Changed(const char* from, const char* to) {
    EXPECT_TRUE(kAnswer.contains(from)) << from;
    return QByteArray(kAnswer).replace(from, to);
}

TEST(DiscoveryMessages, ReadsAMatch) {
    const auto device = ParseDiscoveryAnswer(kAnswer);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->sEndpointReferenceAddress, "urn:uuid:1");
    EXPECT_EQ(device->asTypes, QStringList({"tds:Device", "dn:NetworkVideoTransmitter"}));
    EXPECT_EQ(device->asAddresses, QStringList({"http://10.0.0.7/onvif", "http://[fe80::1]/onvif"}));
    EXPECT_EQ(device->asScopes.size(), 6);
    EXPECT_EQ(device->sName, "Küchen Tür");
    EXPECT_EQ(device->sHardware, "X1");
    EXPECT_EQ(device->sLocation, "city/Oslo");
    EXPECT_EQ(device->listType, QStringList{"video_encoder"});
    EXPECT_FALSE(device->bIsQuarnel());
}

TEST(DiscoveryMessages, RepairsDamagedAnswers) {
    for (const QByteArray& answer : std::vector<QByteArray>{
             " " + kAnswer + "\r\n}" + QByteArray(3, '\0'),
             Changed("<SOAP-ENV:Body>", "SOAP-ENV:Body>"),
             Changed("<d:Scopes>", R"(<d:Scopesxml:space="preserve">)"),
             Changed(R"("urn:other")", R"("urn:other" xmlns:ns1="" xmlns:ns2='')"),
             Changed("<d:ProbeMatch>", R"(<d:ProbeMatch note="">)"),
         }) {
        const auto device = ParseDiscoveryAnswer(answer);
        ASSERT_TRUE(device) << answer.toStdString();
        EXPECT_EQ(device->sHardware, "X1");
    }
}

TEST(DiscoveryMessages, DropsWhatIsNoUsableCamera) {
    for (const QByteArray& answer : std::vector<QByteArray>{
             {},
             kAnswer.chopped(5),
             "<!DOCTYPE a [<!ENTITY b 'c'>]>" + kAnswer,
             Changed("not this one", "not implemented"),
             Changed("dn:NetworkVideoTransmitter", ""),
             Changed("d:Scopes", "x:Scopes"),
             Changed("http://10.0.0.7/onvif http://[fe80::1]/onvif", "  "),
             R"({"Type":"Quarnel","DeviceName":"Phone"})",
             "Quarnel",
         }) {
        EXPECT_FALSE(ParseDiscoveryAnswer(answer)) << answer.toStdString();
    }
}

TEST(DiscoveryMessages, KeepLittleOfAHostileAnswer) {
    const QByteArray sLong(2000, 'w');
    QByteArray scopes = "onvif://www.onvif.org/name/Front" + sLong + " onvif://www.onvif.org/hardware/" + sLong +
                        " onvif://www.onvif.org/location/" + sLong;
    for (int i = 0; i < 100; ++i) scopes += " onvif://www.onvif.org/x/" + QByteArray::number(i) + sLong;
    const auto device = ParseDiscoveryAnswer(Changed("onvif://www.onvif.org/location/city/Oslo", scopes));
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->sName.startsWith("Front" + sLong.first(50)));
    EXPECT_TRUE(device->sHardware.startsWith(sLong.first(50)));
    EXPECT_EQ(device->asAddresses, QStringList({"http://10.0.0.7/onvif", "http://[fe80::1]/onvif"}));

    qsizetype iHeld = 0;
    for (const QStringList& list : {device->asAddresses, device->asTypes, device->asScopes, device->listType}) {
        for (const QString& sText : list) iHeld += sText.size();
    }
    for (const QString& sText : {device->sxAddresses, device->sEndpointReferenceAddress, device->sLocation,
                                 device->sHardware, device->sName}) {
        iHeld += sText.size();
    }
    EXPECT_LT(iHeld, 16'000);  // of some 220 000 characters
}

TEST(DiscoveryMessages, KeepTheAddressesWhole) {
    // What the device is added with: a long host name, or a private address after many others.
    const QString sLongHost = QString(63, u'c') + '.' + QString(63, u'd') + ".example";
    QString sMany;
    for (int i = 1; i <= 40; ++i) sMany += QString("http://8.8.8.%1/onvif ").arg(i);
    const std::pair<QString, QString> cases[] = {
        {"http://" + sLongHost + ":8080/onvif/device_service", sLongHost + ":8080"},
        {sMany + "http://192.168.1.5/onvif", "192.168.1.5"},
    };
    for (const auto& [sXAddrs, sAuthority] : cases) {
        const auto device =
            ParseDiscoveryAnswer(Changed("http://10.0.0.7/onvif http://[fe80::1]/onvif", qPrintable(sXAddrs)));
        ASSERT_TRUE(device);
        EXPECT_EQ(device->asAddresses.join(' '), sXAddrs);
        EXPECT_EQ(device->sPrivateAuthority(), sAuthority);
    }
}

TEST(DiscoveryMessages, ReadsThePhoneCameraApp) {
    const auto device = ParseDiscoveryAnswer(R"({"Type":"Quarnel","Ver":"1","DeviceName":"P","IP":"10.0.0.9:8080"})");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->sName, "Quarnel P");
    EXPECT_TRUE(device->bIsQuarnel());
    EXPECT_EQ(device->sPrivateAuthority(), "10.0.0.9:8080");
}

TEST(DiscoveredDevice, PrefersAPrivateAddress) {
    const std::pair<QStringList, QString> cases[] = {
        {{"http://8.8.8.8/a", "http://192.168.1.5:8080/a", "http://10.0.0.1/a"}, "192.168.1.5:8080"},
        {{"http://8.8.8.8/a", "http://[2001:db8::1]:81/a"}, "[2001:db8::1]:81"},
        {{"http://user:secret@172.16.0.1:80/a"}, "172.16.0.1"},
        {{"https://172.16.0.1:443/a"}, "172.16.0.1"},
        {{"nonsense", "http://10.0.0.1/a"}, {}},
        {{}, {}},
    };
    for (const auto& [asAddresses, sExpected] : cases) {
        EXPECT_EQ(DiscoveredDevice{.asAddresses = asAddresses}.sPrivateAuthority(), sExpected);
    }
}

}  // namespace
