#include <gtest/gtest.h>

#include "ViewDriver.h"
#include "cameras/CredentialRefusals.h"
#include "core/Strings.h"
#include "platform/logins/LogInRefusals.h"
#include "support/Peer.h"
#include "support/Refusals.h"

namespace {

std::shared_ptr<NVTInfo> PhoneAt(const Peer& phone, const QString& sUserName = {}, const QString& sPassword = {}) {
    const auto camera = StreamCamera("Phone", NVTType::QUARNEL, {});
    camera->sAddress = QString("127.0.0.1:%1").arg(phone.Port());
    camera->sUserName = sUserName;
    camera->sPassword = sPassword;
    camera->bIsMuted = false;
    return camera;
}

/// Whether the view still says `sText` after more pictures have come, which say nothing of the sound.
bool KeepsSaying(ViewDriver& ui, const QString& sText) {
    if (!ui.WaitForText(sText)) return false;
    const ViewState& state = *ui.View().State();
    const auto shown = state.img->ShownCount();
    return WaitFor([&] { return state.img->ShownCount() > shown + 3; }) && state.sTip() == sText;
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

TEST(PhoneCamera, ItsSoundGetsThePasswordOnlyWhenThePhoneAsks) {
    // What the phone asks for, and the scheme of each request for its sound.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"none", {""}}, {"basic", {"", "Basic"}}, {"digest", {"", "Digest"}}};
    for (const auto& [sAsked, schemes] : cases) {
        Peer phone("phone_camera", {{"audio_authentication", sAsked}});
        const auto camera = PhoneAt(phone, "admin", "secret");
        ViewDriver ui;
        ui.Show(camera);
        ASSERT_TRUE(WaitFor([&] { return phone.Call("listeners") == 1; })) << sAsked;
        std::vector<std::string> sent;
        for (const std::string sValue : phone.Call("listening_requests"))
            sent.push_back(sValue.substr(0, sValue.find(' ')));
        EXPECT_EQ(sent, schemes) << sAsked;
        // The sound that comes is the phone's yes: the credentials are not left under way while it plays.
        if (sAsked != "none") {
            EXPECT_TRUE(WaitFor([&] { return LogInRefusals::IsAccepted(CredentialRefusals::LogInOf(*camera)); }))
                << sAsked;
        }
    }

    Peer phone("phone_camera", {{"audio_authentication", "digest"}});
    const auto camera = PhoneAt(phone, "admin", "wrong");
    ViewDriver ui;
    ui.Show(camera);
    EXPECT_TRUE(KeepsSaying(ui, XRUtils::GetString("the_camera_refused_the_user_name_or_password_")));
    EXPECT_EQ(phone.Call("listening_requests").size(), 2u);
    // The refusal counts with those of the phone's other paths.
    EXPECT_EQ(RefusalsOf(CredentialRefusals::LogInOf(*camera).account), 1);

    // A scheme that no credentials can answer refuses nothing, and is not told as a refusal.
    LogInRefusals::ForgetAll();
    Peer asking("phone_camera", {{"audio_authentication", "bearer"}});
    const auto other = PhoneAt(asking, "admin", "secret");
    ViewDriver another;
    another.Show(other);
    ASSERT_TRUE(
        KeepsSaying(another, "Listening failed: the phone asks for a kind of authentication that cannot be answered."));
    EXPECT_EQ(asking.Call("listening_requests").size(), 1u);
    EXPECT_EQ(RefusalsOf(CredentialRefusals::LogInOf(*other).account), 0);
}

TEST(PhoneCamera, ListeningLeftWhileItsLogInIsOnItsWayHearsTheVerdict) {
    // The phone takes 2.5 s over each answer to credentials. Its view is left as soon as they have gone, five times
    // over: each answer still counts as it comes, and the next view's sound is not held back.
    Peer phone("phone_camera", {{"audio_authentication", "digest"}, {"answer_delay", 2.5}});
    const auto camera = PhoneAt(phone, "admin", "secret");
    const auto login = CredentialRefusals::LogInOf(*camera);
    const auto signedRequests = [&] {
        const auto requests = phone.Call("listening_requests");
        return std::ranges::count_if(requests, [](const auto& sValue) { return sValue != ""; });
    };
    ViewDriver ui;
    for (int iView = 0; iView <= LogInRefusals::kMax; ++iView) {
        ui.Show(camera);
        ASSERT_TRUE(WaitFor([&] { return signedRequests() > iView; })) << iView;
        ui.Reopen();
    }
    Await(PendingWork::AllDoneAsync());
    EXPECT_TRUE(LogInRefusals::IsAccepted(login));
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);

    ui.Show(camera);
    EXPECT_TRUE(WaitFor([&] { return signedRequests() == LogInRefusals::kMax + 2 && phone.Call("listeners") == 1; }));
    EXPECT_EQ(phone.Call("listening_requests").size(), 2U * (LogInRefusals::kMax + 2));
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
