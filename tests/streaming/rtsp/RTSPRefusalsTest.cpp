// Refused log-ins of RTSP cameras, counted where a camera that locks accounts counts them: the requests that carried
// credentials and were answered with 401.

#include <gmock/gmock.h>

#include "Viewer.h"
#include "core/Strings.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/rtsp/StreamState.h"
#include "support/Refusals.h"
#include "support/ScriptedRtsp.h"
#include "support/Wait.h"

namespace {

using nlohmann::json;
using enum TransportProtocol;

/// A viewer of the camera with the user name and password that the app has saved for it. `bByPort`: the camera's
/// address names another port, and the camera is reached on its own port, which overrides that one.
std::unique_ptr<Viewer> View(ScriptedRtsp& camera, TransportProtocol protocol, const QString& sPassword = "secret",
                             bool bByPort = false) {
    auto viewer =
        std::make_unique<Viewer>(bByPort ? QUrl("rtsp://127.0.0.1:9/live?channel=1") : camera.Url(), protocol);
    if (bByPort) viewer->decoder.iRTSP_OverwritePort = camera.Port();
    viewer->decoder.sUserName = "admin";
    viewer->decoder.sPassword = sPassword;
    viewer->decoder.StartDecoding();
    return viewer;
}

bool CarriesCredentials(const QString& sRequest) {
    return sRequest.contains("\r\nAuthorization: ");
}

class RTSPRefusals : public testing::TestWithParam<TransportProtocol> {
protected:
    void SetUp() override { LogInRefusals::ForgetAll(); }
};

INSTANTIATE_TEST_SUITE_P(, RTSPRefusals, testing::Values(TCP, HTTP), testing::PrintToStringParamName());

TEST_P(RTSPRefusals, ACameraThatRefusesDoesNotHoldBackItsNeighbourOnAnotherPort) {
    // Two cameras behind one address, saved with the same credentials; one has another password. Either each address
    // names its camera's port, or both name one port and each camera's port overrides it, as behind a port forward.
    for (const bool bByPort : {false, true}) {
        LogInRefusals::ForgetAll();
        StrictCamera playing("secret");
        StrictCamera refusing("other");
        auto first = View(playing, GetParam(), "secret", bByPort);
        ASSERT_TRUE(first->WaitForPictures(2)) << bByPort;

        // Each visit of the refusing camera, also a later one, as after a restart or a Refresh, costs one, until the
        // four are spent.
        for (int iVisit = 0; iVisit <= LogInRefusals::kMax; ++iVisit) {
            auto viewer = View(refusing, GetParam(), "secret", bByPort);
            ASSERT_TRUE(WaitFor([&] { return viewer->decoder.State().bCredentialsRefused; })) << bByPort << iVisit;
            EXPECT_TRUE(first->WaitForPictures(2)) << bByPort << iVisit;
            // The other camera is seen again meanwhile, as its tile and a new view do.
            auto again = View(playing, GetParam(), "secret", bByPort);
            EXPECT_TRUE(again->WaitForPictures(2)) << bByPort << iVisit;
        }
        EXPECT_EQ(refusing.RefusedLogIns(), LogInRefusals::kMax) << bByPort;
        EXPECT_EQ(playing.RefusedLogIns(), 0) << bByPort;
        EXPECT_FALSE(first->decoder.State().bCredentialsRefused) << bByPort;
    }
}

TEST_P(RTSPRefusals, AMistypedPasswordIsSentOnceAndToldAsRefused) {
    // The camera gives the same nonce with each 401, so the second one refuses what answered the first.
    StrictCamera camera("secret");
    auto viewer = View(camera, GetParam(), "wrong");
    ASSERT_TRUE(WaitFor([&] { return viewer->decoder.State().bCredentialsRefused; }));
    EXPECT_EQ(camera.LogIns(), 1) << "told as soon as the first refusal came";
    RunFor(500ms);  // nothing more comes
    EXPECT_EQ(camera.LogIns(), 1);
    EXPECT_EQ(camera.RefusedLogIns(), 1);
    EXPECT_EQ(LogInRefusals::HoldOf(LogInRefusals::LogInOf(camera.Url(), "admin", "wrong")), LogInRefusals::Hold::None)
        << "three tries are left";

    // Each further view of it spends one more, until the four are spent.
    for (int iView = 1; iView <= LogInRefusals::kMax; ++iView) {
        viewer = View(camera, GetParam(), "wrong");
        ASSERT_TRUE(WaitFor([&] { return viewer->decoder.State().bCredentialsRefused; })) << iView;
    }
    EXPECT_EQ(camera.RefusedLogIns(), LogInRefusals::kMax);
}

TEST(RTSPTunnel, AnswersTheChallengeToItsFirstLegWithoutAPause) {
    // The HTTP server in front of the tunnel ends the connection with its 401. The next connection answers the
    // challenge at once, so that a mistyped password is told as soon as over RTSP; the pause that follows a closed
    // connection, made long here, would stand out.
    SetTimeScale(10);
    StrictCamera camera("secret");
    const auto viewer = View(camera, HTTP, "wrong");
    ASSERT_TRUE(WaitFor([&] { return viewer->decoder.State().bCredentialsRefused; }));
    double fChallenged = 0;
    std::optional<double> signedAt;
    for (const auto& request : camera.Call("requests")) {
        if (CarriesCredentials(QString::fromStdString(request["text"]))) {
            signedAt = request["time"].get<double>();
            break;
        }
        if (request.contains("answered") && !request["answered"].is_null()) fChallenged = request["answered"];
    }
    ASSERT_TRUE(signedAt);
    EXPECT_LT(*signedAt - fChallenged, 3.0) << "seconds from the challenge to the credentials";
    EXPECT_EQ(camera.LogIns(), 1);
}

TEST_P(RTSPRefusals, SixViewsWithAWrongPasswordStartedTogetherCostFourRefusalsInAll) {
    SetTimeScale(0.3);
    // It takes a moment over each refusal, so that the log-ins of all six are on their way at once.
    StrictCamera camera("secret", {{"refusal_delay", 0.3}});
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int i = 0; i < 6; ++i) viewers.push_back(View(camera, GetParam(), "wrong"));
    ASSERT_TRUE(WaitFor([&] {
        return std::ranges::all_of(viewers,
                                   [](const auto& viewer) { return viewer->decoder.State().bCredentialsRefused; });
    })) << camera.RefusedLogIns()
        << " refused";
    RunFor(1500ms);  // nothing more comes
    EXPECT_EQ(camera.RefusedLogIns(), LogInRefusals::kMax);
}

TEST_P(RTSPRefusals, AStreamTakesOnePlaceAmongTheLogInsUnderWay) {
    // The camera has taken the credentials before; since then three refusals elsewhere on the host leave its services
    // one log-in under way at a time. The tunnel's GET leg has its answer before its DESCRIBE goes, so that the
    // DESCRIBE need not wait for it.
    StrictCamera camera("secret");
    ASSERT_TRUE(View(camera, GetParam())->WaitForPictures(2));
    LogInRefusals::AddUpTo(LogInRefusals::LogInOf(QUrl("rtsp://127.0.0.1:9"), "admin", "secret"), 3);
    auto viewer = View(camera, GetParam());
    bool bWaited = false;
    EXPECT_TRUE(WaitFor([&] {
        bWaited |= viewer->decoder.State().bWaitingForTurn;
        return viewer->decoder.bVideoPlayStarted == true;
    }));
    EXPECT_FALSE(bWaited);
    EXPECT_EQ(camera.RefusedLogIns(), 0);
}

TEST_P(RTSPRefusals, ALogInThatIsNeverAnsweredEndsWithoutAVerdictAtItsTimeOut) {
    SetTimeScale(0.2);
    // Three refusals elsewhere on the host leave one log-in under way at a time beyond a service's own try. A camera
    // that has not been tried takes that try with the first request that carries the credentials (the tunnel's GET
    // leg, or DESCRIBE), and never answers it; it answers the next one.
    const auto elsewhere = LogInRefusals::LogInOf(QUrl("rtsp://127.0.0.1:9"), "admin", "secret");
    LogInRefusals::AddUpTo(elsewhere, 3);
    auto silent = ScriptedRtsp::Strict("secret");
    const QString sFirst = GetParam() == HTTP ? "GET" : "DESCRIBE";
    auto& replies = silent["script"][sFirst.toStdString()];
    replies.insert(replies.begin(), json::array());
    ScriptedRtsp camera(silent["script"], silent);
    auto first = View(camera, GetParam());
    ASSERT_TRUE(WaitFor([&] { return camera.LogIns(sFirst) == 1; }));
    EXPECT_EQ(LogInRefusals::TurnOf(elsewhere), LogInRefusals::Turn::Wait);

    // A second view of it waits meanwhile: it neither sends without the credentials nor takes 401s.
    const auto iAsked = camera.Requests().size();
    const auto iRefusals = camera.Refusals().size();
    auto waiting = View(camera, GetParam());
    ASSERT_TRUE(WaitFor([&] { return waiting->decoder.State().bWaitingForTurn; }));
    EXPECT_EQ(camera.Requests().size() - iAsked, camera.Refusals().size() - iRefusals) << "only the challenges";
    EXPECT_LE(camera.Refusals().size() - iRefusals, 2u) << "one 401 to a request without credentials for each layer";
    EXPECT_EQ(camera.LogIns(sFirst), 1);

    // Then the silent log-in ends without a verdict at its time-out, which the view tells. It counts as a refusal
    // would, so the account has had four, and the waiting view is held back for a while as the camera's silence, not
    // as refused.
    EXPECT_TRUE(first->WaitForStatus("The camera has not answered the user name and password in time."));
    EXPECT_TRUE(waiting->WaitForStatus(XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_")));
    EXPECT_FALSE(waiting->decoder.State().bCredentialsRefused);
    EXPECT_EQ(camera.RefusedLogIns(), 0);
    EXPECT_EQ(camera.LogIns(sFirst), 1);
    EXPECT_EQ(RefusalsOf(elsewhere.account), 3) << "those of the service that gave them";
    QUrl silentService = camera.Url();
    if (GetParam() == HTTP) silentService.setScheme("http");
    EXPECT_EQ(LogInRefusals::HoldOf(LogInRefusals::LogInOf(silentService, "admin", "secret")),
              LogInRefusals::Hold::Unanswered);
}

TEST_P(RTSPRefusals, ViewsClosedAfterThePasswordChangedOnTheCameraCostFourRefusalsInAll) {
    // The password changes on the camera while six views play, and the camera lets their sessions play on, refusing
    // each request with the old password from then on. Then the views are closed, one after another.
    StrictCamera camera("secret");
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int i = 0; i < 6; ++i) viewers.push_back(View(camera, GetParam()));
    for (const auto& viewer : viewers) ASSERT_TRUE(viewer->WaitForPictures(2));
    camera.SetPassword("changed", true);
    for (auto& viewer : viewers) viewer.reset();
    EXPECT_EQ(camera.Count("TEARDOWN"), 6);
    // The first refused TEARDOWN turns the account, and the others go without the old password.
    EXPECT_LE(camera.RefusedLogIns(), LogInRefusals::kMax);
}

struct Change {
    const char* sName;
    void (*happen)(StrictCamera&);
    int iRefusedLogIns;
};

const Change kChanges[] = {
    {"PasswordChanged", [](StrictCamera& camera) { camera.SetPassword("changed"); }, 1},
    {"Restarted", [](StrictCamera& camera) { camera.Restart(); }, 0},
};

TEST_P(RTSPRefusals, AfterAReconnectTheFirstRequestGoesWithoutCredentials) {
    SetTimeScale(0.3);
    for (const auto& change : kChanges) {
        LogInRefusals::ForgetAll();
        StrictCamera camera("secret");
        auto viewer = View(camera, GetParam());
        ASSERT_TRUE(viewer->WaitForPictures(2)) << change.sName;

        const auto iBefore = camera.Requests().size();
        change.happen(camera);
        if (change.iRefusedLogIns == 0) {
            EXPECT_TRUE(viewer->WaitForPictures(2)) << change.sName;
        } else {
            EXPECT_TRUE(WaitFor([&] { return viewer->decoder.State().bCredentialsRefused; })) << change.sName;
            RunFor(1500ms);  // nothing more comes
        }
        EXPECT_EQ(camera.RefusedLogIns(), change.iRefusedLogIns) << change.sName;

        // The nonce that the camera gave before belongs to a connection that has gone, maybe to a server that has.
        const auto requests = camera.Requests();
        ASSERT_GT(requests.size(), iBefore) << change.sName;
        const QString sFirst = requests[static_cast<qsizetype>(iBefore)];
        EXPECT_TRUE(sFirst.startsWith(GetParam() == HTTP ? "GET " : "DESCRIBE ")) << sFirst.toStdString();
        EXPECT_FALSE(CarriesCredentials(sFirst)) << change.sName << ": " << sFirst.toStdString();
    }
}

TEST_P(RTSPRefusals, KeepAlivesThatAreNeverAnsweredDoNotHoldBackTheHostsOtherServices) {
    // A camera that plays but leaves its keep-alives unanswered, as some do; its session times out after 2 s, so
    // that they come each second.
    auto quiet = ScriptedRtsp::Strict("secret");
    quiet["script"].erase("OPTIONS");
    quiet["script"]["SETUP"] = Always(kOK + "Session: 4711;timeout=2\r\nTransport: {transport}\r\n\r\n");
    ScriptedRtsp playing(quiet["script"], quiet);
    auto first = View(playing, GetParam());
    ASSERT_TRUE(first->WaitForPictures(2));
    ASSERT_TRUE(WaitFor([&] { return playing.LogIns("OPTIONS") >= LogInRefusals::kMax; }));

    // Another service of the host has refused the credentials once; a third, whose password they are, still plays.
    LogInRefusals::AddUpTo(LogInRefusals::LogInOf(QUrl("rtsp://127.0.0.1:9"), "admin", "secret"), 1);
    StrictCamera third("secret");
    auto viewer = View(third, GetParam());
    EXPECT_TRUE(viewer->WaitForPictures(2));
    EXPECT_EQ(third.RefusedLogIns(), 0);
    EXPECT_TRUE(first->WaitForPictures(2));
}

}  // namespace
