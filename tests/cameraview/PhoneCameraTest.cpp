#include <gtest/gtest.h>

#include "ViewDriver.h"
#include "support/Peer.h"

namespace {

std::shared_ptr<NVTInfo> PhoneAt(const Peer& phone) {
    const auto camera = StreamCamera("Phone", NVTType::QUARNEL, {});
    camera->sAddress = QString("127.0.0.1:%1").arg(phone.Port());
    camera->bIsMuted = false;
    return camera;
}

TEST(PhoneCamera, ItsSoundPlaysOverOneConnectionUntilTheViewIsLeft) {
    const Loudspeaker loudspeaker;
    Peer phone("phone_camera");
    ViewDriver ui;
    ui.Show(PhoneAt(phone));
    ASSERT_TRUE(WaitFor([&] { return loudspeaker.Seconds() > 0.5; }));
    EXPECT_NEAR(loudspeaker.Hertz(), 440, 15);

    Await(ui.View().InitializeFinalAsync());
    const double dHeard = loudspeaker.Seconds();
    EXPECT_TRUE(WaitFor([&] { return loudspeaker.Seconds() > dHeard + 0.5 && phone.Call("listeners") == 1; }));
    ui.Reopen();
    EXPECT_TRUE(WaitFor([&] { return phone.Call("listeners") == 0; }));
}

TEST(PhoneCamera, ASampleRateOfZeroIsRefused) {
    Peer phone("phone_camera", {{"announced_rate", 0}});
    ViewDriver ui;
    ui.Show(PhoneAt(phone));
    EXPECT_TRUE(ui.TakeMessage().startsWith("Unable to start audio listening.  Error: "));
}

TEST(PhoneCamera, ThePanelSendsCommandsAndFollowsThePhone) {
    Peer phone("phone_camera");
    ViewDriver ui;
    ui.Resize(640, 480);
    ui.Show(PhoneAt(phone));
    ASSERT_TRUE(ui.WaitForPicture("red"));
    ui.ClickControl("btQuarnel");
    ASSERT_TRUE(ui.WaitForText("1280x720"));
    ui.Screenshot("phone-panel");

    ui.Click("abbCloseAllConnections");
    ui.Answer(false);
    ui.Click("toggleSwitchFlashlight");
    ASSERT_TRUE(ui.WaitForText("Done"));
    ui.Click("abbQuarnelIncreaseResolution");
    ASSERT_TRUE(ui.WaitForText("1920x1080"));
    EXPECT_TRUE(ui.Find("toggleSwitchFlashlight")->property("checked").toBool());
    ui.Click("abbCloseAllConnections");
    ui.Answer(true);
    ASSERT_TRUE(WaitFor([&] { return phone.Call("commands").size() >= 3; }));
    EXPECT_EQ(phone.Call("commands"),
              (nlohmann::json{"switchonflashlight", "increase_resolution", "terminateconnections"}));
}

}  // namespace
