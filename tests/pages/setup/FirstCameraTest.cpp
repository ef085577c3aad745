#include <gtest/gtest.h>

#include "../single/Watching.h"
#include "driver/AppDriver.h"
#include "support/Peer.h"
#include "support/RtspServer.h"
#include "support/SimulatedDevice.h"

namespace {

TEST(FirstCamera, IsDiscoveredSetUpSavedAndWatched) {
    StayWindowed();
    const RtspServer stream(nlohmann::json{{"color", "red"}});
    SimulatedDevice device({{"stream_uri", stream.Url().toString().toStdString()}});
    const nlohmann::json answer{{"name", "Front door"}, {"xaddrs", device.ServiceAddress("device").toStdString()}};
    const Peer responder("discovery_responder", {{"cameras", {answer}}});
    AppDriver app;

    app.Click("tileAdd");
    ASSERT_TRUE(app.WaitForText("Number of discovered devices: 1"));
    app.Screenshot("add-hub");
    app.Click("btAddDiscovered");
    app.Find("btDevice");
    app.Screenshot("add-discovered");
    app.Click("btDevice");
    app.Type("tbUserName", SimulatedDevice::kUser);
    app.Type("pbPassword", SimulatedDevice::kPassword);
    app.Click("abbSetup");
    EXPECT_EQ(app.TakeMessage(), "Congratulations!  You have an H.264 encoded video stream.");
    EXPECT_EQ(ColorName(app.ColorAt(app.Find("gridVideo"))), "red");
    app.Screenshot("add-tested");

    app.Click("btSave");
    ASSERT_TRUE(app.WaitForPage(PageId::MainPage));
    EXPECT_FALSE(app.GetShell().RootFrame()->CanGoBack());
    app.Click("tile0");
    EXPECT_TRUE(Shows(app, "red"));
}

}  // namespace
