#include "cameras/ONVIFDevice.h"
#include "support/ExpectedReports.h"
#include "support/Wait.h"

namespace {

ONVIFDevice MakeDevice(const QString& sAddress, const QString& sMediaAddress) {
    ONVIFDevice d;
    d.sAddress = sAddress;
    if (!sMediaAddress.isNull()) d.capabilities.emplace().Media.emplace().XAddr = sMediaAddress;
    return d;
}

TEST(ServiceAddresses, AreMovedToTheCamerasHostAndPort) {
    const std::array<QString, 3> cases[]{
        {"a:8080", "HTTPS://b:8443/onvif/media?x=1", "http://a:8080/onvif/media?x=1"},
        {"a", "http://a:8999/onvif/media", "http://a/onvif/media"},
        {"a:80", "http:///onvif/media", "http://a/onvif/media"},
        {"a", "http://b/onvif/\nmedia\n", "http://a/onvif/media"},
        {"a:81", "http://b:80:80/onvif/media", "http://a:81/onvif/media"},
        {"[fd00::1]:81", "http://[fe80::80]/onvif/media", "http://[fd00::1]:81/onvif/media"},
        {"a", "http://b:port/onvif/media", "http://b:port/onvif/media"},
        {"a", "no address", "no address"},
        {"a:port", "http://b/onvif/media", "http://b/onvif/media"},
    };
    for (const auto& [sCamera, sReported, sExpected] : cases) {
        const auto d = MakeDevice(sCamera, sReported);
        EXPECT_EQ(d.sMediaServiceXAddr(), sExpected);
        EXPECT_EQ(d.sMediaServiceXAddrOriginal(), sReported);
    }
}

TEST(ServiceAddresses, ServiceListCountsOnlyWithoutACapabilityEntry) {
    auto d = MakeDevice("a", {});
    d.services.resize(3);
    d.services[1].Namespace = " HTTP://WWW.ONVIF.ORG/VER10/MEDIA/WSDL ";
    d.services[1].XAddr = "http://b/first";
    d.services[2].Namespace = "http://www.onvif.org/ver10/media/wsdl";
    d.services[2].XAddr = "http://b/second";
    EXPECT_EQ(d.sMediaServiceXAddr(), "http://a/first");
    EXPECT_TRUE(d.sPTZServiceXAddr().isNull());

    d.capabilities.emplace().Media.emplace();
    EXPECT_TRUE(d.sMediaServiceXAddr().isNull());
}

TEST(ServiceAddresses, PortOverrideChangesOnlyThePort) {
    auto d = MakeDevice("a:554", {});
    EXPECT_EQ(d.CheckPortOverwriting("http://b:80/x"), "http://b:80/x");
    d.bONVIFPortOverride = true;
    EXPECT_EQ(d.CheckPortOverwriting("rtsp://u:80@[fd00::80]:80/a:80?b=:8000"),
              "rtsp://u:80@[fd00::80]:554/a:80?b=:8000");
    EXPECT_EQ(d.CheckPortOverwriting("rtsp://u:80@[fd00::80]/a:80"), "rtsp://u:80@[fd00::80]/a:80");
    EXPECT_EQ(d.CheckPortOverwriting("rtsp://b:80\n"), "rtsp://b:554\n");
}

TEST(ServiceAddresses, SnapshotAddressFollowsTheWebServersPort) {
    const ExpectedReports reports({"both capabilities and media services have null", "sSourceURL is null or empty",
                                   "Exception in getCorrectedHTTPAddr():"});
    const std::array<QString, 3> cases[]{
        {"http://b/media", "http://b/snap.jpg?c=1&d=%2F", "http://a:8080/snap.jpg?c=1&d=%2F"},
        {"http://b/media", "http://b:8081/snap.jpg", "http://a:8081/snap.jpg"},
        {"http://b/media", "https://b/snap.jpg", "https://a/snap.jpg"},
        {"http://b/media", "snap.jpg", "snap.jpg"},
        {"http://b/media", "", ""},
        {QString(), "http://b/snap.jpg", "http://b/snap.jpg"},
    };
    for (const auto& [sMedia, sReported, sExpected] : cases) {
        EXPECT_EQ(MakeDevice("a:8080", sMedia).getCorrectedHTTPAddr(sReported, "test"), sExpected);
    }
    // Without the web server's port there is nothing to correct against; a malformed address is only logged.
    EXPECT_EQ(reports.Count(), 3);
    EXPECT_EQ(reports.Count("Exception in getCorrectedHTTPAddr():"), 1);
}

TEST(ServiceAddresses, OnlyATunnelThroughTheWebServerChangesItsPort) {
    const std::array<QString, 5> cases[]{
        {"a:8080", "http://b/media", "HTTP", "rtsp://b:80/live\n", "rtsp://a:8080/live"},
        {"a", "http://b:8000/media", "HTTP", "rtsp://b:8000/live", "rtsp://a:80/live"},
        {"a:8080", "http://b/media", "HTTP", "b/live", "http://a:8080/live"},
        {"a:8080", "http://b/media", "HTTP", "rtsp://b/live?a=1&b=2", "rtsp://a/live?a=1&b=2"},
        {"a:8080", "http://b/media", "TCP", "rtsp://b:80/live", "rtsp://a:80/live"},
        {"a:8080", "http://b/media", "UDP", "rtsp://u:p@b:554/live", "rtsp://u:p@a:554/live"},
        {"a:8080", QString(), "HTTP", "rtsp://b:80/live", "rtsp://a:8080/live"},
        {"a:8080", "http://b:port/media", "TCP", "rtsp://b:554/live", "rtsp://a:554/live"},
        {"a:8080", "http://b/media", "TCP", "rtsp://b:port/live", ""},
    };
    for (const auto& [sCamera, sMedia, sTransport, sReported, sExpected] : cases) {
        EXPECT_EQ(MakeDevice(sCamera, sMedia).GetCorrectedStreamingUrl(sReported, sTransport), sExpected);
    }
}

}  // namespace
