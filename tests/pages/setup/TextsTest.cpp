/*
 * Checks two pieces of setup logic without a camera or a page: whether a discovered device is
 * already among the stored cameras, and the numbered port-forwarding steps written from a camera's
 * addresses and ports.
 */
#include "Adding.h"
#include "pages/setup/edit/WANAccess.h"
#include "pages/setup/hub/DiscoveredDevices.h"

namespace {

TEST(Discovery, ComparesHostsAndPortsNotTexts) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"192.168.1.2", "http://192.168.1.20/onvif", false},
        {"192.168.1.2", "http://192.168.1.2:8080/onvif", true},
        {"192.168.1.2:81", "http://192.168.1.2:8080/onvif", false},
        {"rtsp://u:p@Cam.local/stream", "http://cam.local:80/onvif", true},
        {"", "http://[bad", false},
    };
    for (const auto& [sStored, sFound, bConfigured] : cases) {
        DeviceDictionary cameras;
        AddCameras(cameras, "a").Values().front()->sAddress = sStored;
        DiscoveredDevice dd;
        dd.asAddresses = {sFound};
        EXPECT_EQ(DiscoveredDevices::IsDeviceConfigured(dd, cameras), bConfigured) << sStored << ' ' << sFound;
    }
}

TEST(WANAccess, HasAStepForEachDistinctPort) {
    const QString sThree = WANAccess{"10.0.0.5", "1.2.3.4", "8080", "554", "81"}.Instructions();
    EXPECT_THAT(sThree, Says("2. Configure your router to forward external port  2554 to the ONVIF Device "
                             "(10.0.0.5)'s RTSP port 554.  On the setup screen of this app, overwrite the RTSP port "
                             "with 2554:\r\n\t2554 -> 554\r\n3. Configure your ONVIF device (NOT the app or router) to "
                             "use port 2081 for HTTP."));
    EXPECT_THAT(sThree, Says("4. In this app, add a new ONVIF device by using the WAN access address: 1.2.3.4:7080,"));

    // Port 80 given twice needs one forwarding step, so the step in the app moves up to number 2.
    // The leading tab keeps "80 -> 80" from being found inside "2080 -> 80".
    const QString sOne = WANAccess{"10.0.0.5", "1.2.3.4", "80", "80", "N/A"}.Instructions();
    EXPECT_THAT(sOne, Says("\t80 -> 80\r\n2. In this app"));
    EXPECT_THAT(sOne, Says("\t2080 -> 80\r\n2. In this app"));
}

}  // namespace
