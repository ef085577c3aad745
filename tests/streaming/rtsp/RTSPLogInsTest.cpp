// What the count bounds of RTSP cameras: log-ins, not the requests of a session that a camera has taken, against
// cameras and recorders that renew their nonces, take their time, or leave requests unanswered.

#include <gmock/gmock.h>
#include <QElapsedTimer>

#include "Viewer.h"
#include "core/Strings.h"
#include "platform/Folders.h"
#include "platform/logins/LogInBook.h"
#include "platform/logins/LogInRefusals.h"
#include "platform/logins/LogInStore.h"
#include "streaming/rtsp/StreamState.h"
#include "support/Refusals.h"
#include "support/ScriptedRtsp.h"
#include "support/Wait.h"

namespace {

using nlohmann::json;
using enum TransportProtocol;

std::unique_ptr<Viewer> View(ScriptedRtsp& camera, TransportProtocol protocol, const QString& sPassword = "secret") {
    auto viewer = std::make_unique<Viewer>(camera.Url(), protocol);
    viewer->decoder.sUserName = "admin";
    viewer->decoder.sPassword = sPassword;
    viewer->decoder.StartDecoding();
    return viewer;
}

/// A strict camera whose sessions time out after `iTimeout` seconds, with further options.
json Recorder(int iTimeout, const json& options, bool bMedia = true) {
    auto strict = ScriptedRtsp::Strict("secret");
    const auto sSession = "Session: 4711;timeout=" + std::to_string(iTimeout) + "\r\n";
    strict["script"]["SETUP"] = Always(kOK + sSession + "Transport: {transport}\r\n\r\n");
    strict["script"]["PLAY"] = Always(kOK + sSession + "\r\n");
    if (!bMedia) strict.erase("media");
    strict.update(options);
    return strict;
}

/// The recorder describes a picture (trackID=1) and a sound (trackID=2).
void WithSound(json& options) {
    const std::string sDescription =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Camera\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:trackID=1\r\n"
        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=2\r\n";
    options["script"]["DESCRIBE"] =
        Always(kOK + "Content-Type: application/sdp\r\nContent-Length: {length}\r\n\r\n" + sDescription);
}

/// The keep-alives that the recorder read after `fSince`, on its clock, and answered within `fLeast` to `fMost`
/// seconds.
int KeepAlivesAnswered(ScriptedRtsp& recorder, double fSince, double fLeast, double fMost) {
    int iAnswered = 0;
    for (const auto& request : recorder.Call("requests")) {
        if (!QString::fromStdString(request["text"]).startsWith("OPTIONS ") || request["time"] <= fSince ||
            !request.contains("answered") || request["answered"].is_null()) {
            continue;
        }
        const double fTaken = request["answered"].get<double>() - request["time"].get<double>();
        if (fTaken >= fLeast && fTaken <= fMost) ++iAnswered;
    }
    return iAnswered;
}

/// When the recorder read its latest request, on its clock.
double LatestRequest(ScriptedRtsp& recorder) {
    double fLatest = 0;
    for (const auto& request : recorder.Call("requests")) fLatest = std::max<double>(fLatest, request["time"]);
    return fLatest;
}

LogInRefusals::LogIn Account(ScriptedRtsp& camera, const QString& sPassword = "secret") {
    return LogInRefusals::LogInOf(camera.Url(), "admin", sPassword);
}

/// What the count's file holds of the account, its log-ins without a verdict included.
LogInRefusals::Book::Account Booked(const QByteArray& account) {
    LogInRefusals::Flush();
    auto loaded =
        LogInRefusals::Store::Load(Folders::Config() + "/log-in-refusals.json", LogInRefusals::Store::ThisBoot(), 0,
                                   std::numeric_limits<std::int64_t>::max());
    const auto it = loaded.book.find(account);
    return it != loaded.book.end() ? it->second : LogInRefusals::Book::Account();
}

class RTSPLogIns : public testing::TestWithParam<TransportProtocol> {
protected:
    void SetUp() override { LogInRefusals::ForgetAll(); }
};

INSTANTIATE_TEST_SUITE_P(, RTSPLogIns, testing::Values(TCP, HTTP), testing::PrintToStringParamName());

TEST_P(RTSPLogIns, ACameraThatRenewsItsNonceOnKeepAlivesPlaysOn) {
    // Its keep-alives come twice a second, and it answers one on a nonce older than 0.75 s with 401 and a new nonce,
    // without calling the old one stale.
    const auto options = Recorder(1, {{"renew_nonce", 0.75}});
    for (int iStart = 0; iStart < 2; ++iStart) {  // and again after a restart
        ScriptedRtsp camera(options["script"], options);
        auto viewer = View(camera, GetParam());
        ASSERT_TRUE(viewer->WaitForPictures(2)) << iStart;
        ASSERT_TRUE(WaitFor([&] { return camera.NonceRenewals() > LogInRefusals::kMax + 1; })) << iStart;
        EXPECT_TRUE(viewer->WaitForPictures(10)) << iStart;
        EXPECT_FALSE(viewer->decoder.State().bCredentialsRefused) << iStart;
        EXPECT_EQ(camera.RefusedLogIns(), 0) << iStart;
        EXPECT_EQ(RefusalsOf(Account(camera).account), 0) << iStart;
        EXPECT_TRUE(LogInRefusals::IsAccepted(Account(camera))) << iStart;
        EXPECT_EQ(camera.Count("DESCRIBE"), 2) << iStart << ": one connection";
    }
}

TEST(RTSPSharedNonce, EveryTransportOfACameraWhoseOneNonceAnyKeepAliveRenewsPlaysOn) {
    // The camera has one nonce for all its connections, and the first keep-alive signed on it to come after it has
    // had a while renews it, whichever connection it comes on, and gets 401 with the new one; the requests of the
    // others signed on an older one meet 401 with the new nonce, without stale=true. It ends a session in which it
    // has taken nothing for its time-out.
    struct Case {
        const char* sName;
        int iTimeout;     // of a session, in seconds
        double fRenewal;  // seconds a nonce lasts
    };
    const Case cases[] = {
        // Each cell's keep-alives come faster than the nonce is renewed.
        {"Fast", 1, 0.75},
        // A cell's keep-alive is signed on a nonce that the others have renewed since; the one that it meets has
        // lasted its while too, and renews as the keep-alive goes again with it: a second 401 in a row.
        {"Slow", 2, 0.3},
    };
    for (const auto& [sName, iTimeout, fRenewal] : cases) {
        SCOPED_TRACE(sName);
        LogInRefusals::ForgetAll();
        const auto options = Recorder(iTimeout, {{"renew_nonce", fRenewal}, {"expire_sessions", true}});
        ScriptedRtsp camera(options["script"], options);
        std::vector<std::unique_ptr<Viewer>> wall;
        for (const auto protocol : {UDP, TCP, HTTP}) wall.push_back(View(camera, protocol));
        const auto playOn = [&] {
            for (const auto& cell : wall) {
                const auto sTransport = ToString(cell->decoder.transportProtocol).toStdString();
                EXPECT_TRUE(cell->WaitForPictures(10)) << sTransport;
                EXPECT_FALSE(cell->decoder.State().bCredentialsRefused) << sTransport;
            }
        };
        for (const auto& cell : wall)
            ASSERT_TRUE(cell->WaitForPictures(2)) << ToString(cell->decoder.transportProtocol).toStdString();
        const int iRenewals = camera.NonceRenewals();
        ASSERT_TRUE(WaitFor([&] { return camera.NonceRenewals() > iRenewals + 30; }));
        playOn();
        EXPECT_EQ(camera.RefusedLogIns(), 0);
        EXPECT_EQ(camera.ExpiredSessions(), 0);
        EXPECT_EQ(camera.Taken("DESCRIBE "), 3) << "one session for each";
        EXPECT_EQ(LogInRefusals::HoldOf(Account(camera)), LogInRefusals::Hold::None);
        if (iTimeout > 1) EXPECT_GE(camera.MostRenewalsInARow(), 2);

        // The camera ends every session, and the cells log in again while it goes on renewing.
        camera.SetPassword("secret");
        playOn();
        EXPECT_EQ(camera.RefusedLogIns(), 0);
        EXPECT_EQ(LogInRefusals::HoldOf(Account(camera)), LogInRefusals::Hold::None);
    }
}

TEST(RTSPSharedNonce, ATunnelWhoseRequestLegMeetsANonceRenewedSinceItsOtherLegOpensAgain) {
    // Another client renews the nonce between the two legs: the camera refuses the POST leg and closes it, and the
    // requests that would go on it reach nobody.
    LogInRefusals::ForgetAll();
    StrictCamera camera("secret", {{"renew_at_post", true}});
    const auto viewer = View(camera, HTTP);
    EXPECT_TRUE(viewer->WaitForPictures(2));
    EXPECT_FALSE(viewer->decoder.State().bCredentialsRefused);
    EXPECT_EQ(camera.Count("POST "), 2);
    EXPECT_EQ(camera.RefusedLogIns(), 0);
    EXPECT_EQ(camera.NonceRenewals(), 1);
}

TEST_P(RTSPLogIns, ATeardownMetWithANewNonceGoesAgainWithIt) {
    // The camera renews its nonce as each session ends, answering the TEARDOWN on the old one with 401.
    const auto options = Recorder(60, {{"renew_at_teardown", true}});
    ScriptedRtsp camera(options["script"], options);
    for (int iQuit = 0; iQuit < 2; ++iQuit) {
        auto viewer = View(camera, GetParam());
        ASSERT_TRUE(viewer->WaitForPictures(2)) << iQuit;
        viewer->Close();
        EXPECT_EQ(camera.EndedSessions(), iQuit + 1) << "the session is ended on the camera";
        EXPECT_EQ(camera.Count("TEARDOWN"), 2 * (iQuit + 1)) << "once on the old nonce and once on the new one";
    }
    EXPECT_EQ(camera.RefusedLogIns(), 0);
    EXPECT_EQ(LogInRefusals::HoldOf(Account(camera)), LogInRefusals::Hold::None);
}

TEST_P(RTSPLogIns, AViewLeftWhileItsLogInIsOnItsWayHearsTheVerdict) {
    // The camera takes 2.5 s over each answer. A view of it is left as soon as its credentials have gone, five times
    // over; then a wall of it is closed as its log-ins go. Each answer still counts as it comes: the right password
    // is not held back as one that got no answer.
    const auto options = Recorder(60, {{"answer_delay", 2.5}}, false);
    ScriptedRtsp camera(options["script"], options);
    QUrl service = camera.Url();
    if (GetParam() == HTTP) service.setScheme("http");  // the tunnel's first leg logs in
    const auto login = LogInRefusals::LogInOf(service, "admin", "secret");
    for (int iView = 0; iView <= LogInRefusals::kMax; ++iView) {
        auto viewer = View(camera, GetParam());
        ASSERT_TRUE(WaitFor([&] { return camera.LogIns() > iView; })) << iView;
        viewer->Close();
        EXPECT_EQ(viewer->statuses.filter("has not answered").size(), 0) << iView;
        EXPECT_TRUE(LogInRefusals::IsAccepted(login)) << iView;
        EXPECT_EQ(camera.Count("SETUP"), 0) << iView << ": nothing more is asked of it";
    }
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < 9; ++i) wall.push_back(View(camera, GetParam()));
    const int iLogIns = camera.LogIns();
    ASSERT_TRUE(WaitFor([&] { return camera.LogIns() > iLogIns; }));
    for (const auto& cell : wall) cell->decoder.Dispose();
    Await(PendingWork::AllDoneAsync());
    wall.clear();
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);

    auto viewer = View(camera, GetParam());
    EXPECT_TRUE(viewer->WaitForStatus("Media streaming has started."));
    EXPECT_EQ(
        viewer->statuses.filter(XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_")).size(),
        0);
    EXPECT_EQ(camera.RefusedLogIns(), 0);
}

TEST_P(RTSPLogIns, AViewLeftWhileAKeepAliveGoesAsALogInHearsItsRefusal) {
    // Two cameras behind one address, with one account: the password of the first changes while both play, and its
    // refusals turn the account, so that the keep-alives of the second go as log-ins. Then the second's password
    // changes too, it takes 4 s over each refusal, and its view is left as soon as a keep-alive has gone.
    const auto first = Recorder(4, json::object());
    const auto second = Recorder(10, json::object());
    ScriptedRtsp turned(first["script"], first);
    ScriptedRtsp slow(second["script"], second);
    auto changedFirst = View(turned, GetParam());
    auto left = View(slow, GetParam());
    ASSERT_TRUE(changedFirst->WaitForPictures(2));
    ASSERT_TRUE(left->WaitForPictures(2));
    turned.SetPassword("changed", true);
    ASSERT_TRUE(WaitFor([&] { return changedFirst->decoder.State().bCredentialsRefused; }));
    changedFirst->Close();

    slow.Call("set_login_delay", {{"seconds", 4}});
    slow.SetPassword("changed", true);
    const int iBefore = slow.LogIns();
    ASSERT_TRUE(WaitFor([&] { return slow.LogIns() > iBefore; }));
    left->Close();
    EXPECT_EQ(slow.RefusedLogIns(), 1);

    // Its refusal is heard and counted as one; nothing went without a verdict.
    const auto account = Account(slow).account;
    const auto booked = Booked(account);
    const QString sService = LogInRefusals::ServiceOf(slow.Url());
    EXPECT_EQ(LogInRefusals::Book::ServiceIn(&booked, sService).iRefused, 1);
    EXPECT_EQ(std::ranges::count(booked.unanswered, sService, &LogInRefusals::Book::Unanswered::sService), 0);
}

TEST_P(RTSPLogIns, AKeepAliveThatGoesAsALogInAndIsNeverAnsweredEndsNoStream) {
    // A camera that never answers its keep-alives, which come each second. Another service of its account, behind the
    // same address, accepted the credentials and then refused them: the account has turned, and the keep-alives go as
    // log-ins, each of which gets no answer in the time of one (3 s here). The stream plays on, on its connection, and
    // once four count without a verdict its keep-alives are held back.
    SetTimeScale(0.1);
    auto options = Recorder(2, json::object());
    options["script"].erase("OPTIONS");
    ScriptedRtsp quiet(options["script"], options);
    auto viewer = View(quiet, GetParam());
    ASSERT_TRUE(viewer->WaitForPictures(2));
    const int iConnections = quiet.Connections();
    const auto other = LogInRefusals::LogInOf(QUrl("rtsp://127.0.0.1:9"), "admin", "secret");
    LogInRefusals::Attempt::Begin(other).Accepted();
    LogInRefusals::Attempt::Begin(other).Refused();

    // Two of them have had their time, and count without a verdict.
    const auto account = Account(quiet).account;
    const QString sService = LogInRefusals::ServiceOf(quiet.Url());
    ASSERT_TRUE(WaitFor([&] {
        const auto booked = Booked(account);
        return std::ranges::count(booked.unanswered, sService, &LogInRefusals::Book::Unanswered::sService) >= 2;
    }));
    EXPECT_TRUE(viewer->WaitForPictures(2));
    EXPECT_EQ(quiet.Connections(), iConnections);
    EXPECT_EQ(quiet.Count("DESCRIBE"), 2) << "one log-in, on the challenge";
}

TEST_P(RTSPLogIns, AViewToldRefusedSendsTheCredentialsNoMore) {
    // The recorder keeps its sessions when the password changes, and refuses each keep-alive with the old one; they
    // come every second. Once the view says refused, nothing more goes with those credentials: no keep-alive, and its
    // TEARDOWN goes without them. A camera without a password beside it keeps the same time.
    const auto options = Recorder(2, json::object());
    auto plain = options;
    plain.erase("digest");
    ScriptedRtsp recorder(options["script"], options);
    ScriptedRtsp bystander(plain["script"], plain);
    auto viewer = View(recorder, GetParam());
    auto beside = View(bystander, GetParam());
    ASSERT_TRUE(viewer->WaitForPictures(2));
    ASSERT_TRUE(beside->WaitForPictures(2));
    recorder.SetPassword("changed", true);
    ASSERT_TRUE(WaitFor([&] { return viewer->decoder.State().bCredentialsRefused; }));
    const int iRefused = recorder.RefusedLogIns();
    const int iRequests = recorder.Count("");
    const int iKeptAlive = bystander.Count("OPTIONS");
    ASSERT_TRUE(WaitFor([&] { return bystander.Count("OPTIONS") >= iKeptAlive + 3; }));
    EXPECT_EQ(recorder.Count(""), iRequests) << "nothing more is asked of the recorder";

    viewer->Close();
    EXPECT_EQ(recorder.Count("TEARDOWN"), 1) << "the session is still asked to end";
    EXPECT_EQ(recorder.LogIns("TEARDOWN"), 0);
    EXPECT_EQ(recorder.RefusedLogIns(), iRefused);
    EXPECT_LE(iRefused, 2) << "a keep-alive refused on the session's nonce, then the log-in that settles it";
}

TEST_P(RTSPLogIns, QuittingWaitsForALogInOnItsWayOnlyAMoment) {
    // The camera never answers the credentials.
    auto options = Recorder(60, {{"login_delay", -1}}, false);
    ScriptedRtsp camera(options["script"], options);
    auto viewer = View(camera, GetParam(), "wrong");
    ASSERT_TRUE(WaitFor([&] { return camera.LogIns() > 0; }));
    PendingWork::Quitting().Cancel();
    const auto start = std::chrono::steady_clock::now();
    viewer->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, Scaled(LogInRefusals::kLogInTimeout) / 3)
        << "a moment, not the log-in's time";
    PendingWork::Quitting() = {};
}

TEST_P(RTSPLogIns, AWallClosedByQuittingAsItLogsInHoldsNothingBack) {
    // The recorder has taken the credentials in this run, and now takes 10 s over each answer, longer than quitting
    // waits for one. The program quits as a wall of it logs in, its log-ins on their way together.
    const auto options = Recorder(60, json::object(), false);
    ScriptedRtsp recorder(options["script"], options);
    QUrl service = recorder.Url();
    if (GetParam() == HTTP) service.setScheme("http");  // the tunnel's first leg logs in
    const auto login = LogInRefusals::LogInOf(service, "admin", "secret");
    ASSERT_TRUE(View(recorder, GetParam())->WaitForStatus("Media streaming has started."));
    ASSERT_TRUE(LogInRefusals::IsAccepted(login));
    recorder.Call("set_answer_delay", {{"seconds", 10}});
    const auto onTheirWay = [&] {
        int iOnTheirWay = 0;
        for (const auto& request : recorder.Call("requests")) {
            const auto sText = QString::fromStdString(request["text"]);
            iOnTheirWay += sText.contains("\r\nAuthorization: ") && !sText.startsWith("POST ") &&
                           (!request.contains("answered") || request["answered"].is_null());
        }
        return iOnTheirWay;
    };
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < 9; ++i) wall.push_back(View(recorder, GetParam()));
    ASSERT_TRUE(WaitFor([&] { return onTheirWay() >= LogInRefusals::kMax; }));
    PendingWork::Quitting().Cancel();
    for (const auto& cell : wall) cell->decoder.Dispose();
    Await(PendingWork::AllDoneAsync());
    wall.clear();
    PendingWork::Quitting() = {};
    recorder.Call("set_answer_delay", {{"seconds", 0}});

    // The next start knows the acceptance only from the file.
    LogInRefusals::Doubt(login);
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);
    auto viewer = View(recorder, GetParam());
    EXPECT_TRUE(viewer->WaitForStatus("Media streaming has started."));
    EXPECT_EQ(
        viewer->statuses.filter(XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_")).size(),
        0);
    EXPECT_EQ(recorder.RefusedLogIns(), 0);
}

TEST_P(RTSPLogIns, ATrackRefusedOnAnAcceptedNonceIsLeftOutAndCountsNothing) {
    // The recorder takes the description and the picture's SETUP, and answers the sound's SETUP with 401 on the same
    // nonce, as for a track that the account may not have. Then its password changes while it keeps its sessions.
    auto options = Recorder(10, {{"answer_delay", 0.2}, {"refused_tracks", {"trackID=2"}}});
    WithSound(options);
    ScriptedRtsp recorder(options["script"], options);
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < 9; ++i) wall.push_back(View(recorder, GetParam()));
    for (const auto& cell : wall) {
        ASSERT_TRUE(cell->WaitForPictures(2));
        EXPECT_TRUE(cell->WaitForStatus("The stream goes on without sound."));
    }
    EXPECT_EQ(recorder.Requests("SETUP ").filter("trackID=2").size(), 9);
    EXPECT_EQ(LogInRefusals::HoldOf(Account(recorder)), LogInRefusals::Hold::None);
    EXPECT_TRUE(LogInRefusals::IsAccepted(Account(recorder)));
    EXPECT_EQ(recorder.LogIns("DESCRIBE"), 2 * 9) << "one log-in, and one that settles the refusal";

    recorder.SetPassword("changed", true);
    ASSERT_TRUE(WaitFor([&] {
        return std::ranges::all_of(wall, [](const auto& cell) { return cell->decoder.State().bCredentialsRefused; });
    }));
    EXPECT_EQ(LogInRefusals::HoldOf(Account(recorder)), LogInRefusals::Hold::Refused);
}

TEST_P(RTSPLogIns, AWallOfASlowRecorderLogsInTogetherAndEndsEverySession) {
    // A recorder that takes 0.2 s over each answer, and 36 cells of one account. Its requests are answered in turn
    // on each connection, so that a wall whose requests wait for four places plays in the time of a dozen rounds.
    constexpr int kCells = 36;
    const auto options = Recorder(60, {{"answer_delay", 0.2}}, false);
    ScriptedRtsp recorder(options["script"], options);
    for (const char* sProfile : {"Fresh", "Accepted"}) {
        SCOPED_TRACE(sProfile);
        const auto iAsked = recorder.Requests().size();
        std::vector<std::unique_ptr<Viewer>> wall;
        for (int i = 0; i < kCells; ++i) wall.push_back(View(recorder, GetParam()));
        ASSERT_TRUE(WaitFor([&] {
            return std::ranges::all_of(
                wall, [](const auto& cell) { return cell->statuses.contains("Media streaming has started."); });
        }));
        // Only the log-ins wait for places; the requests of the sessions that the recorder has taken go together.
        EXPECT_GT(recorder.MostLogInsAtOnce(), LogInRefusals::kMax);
        // The recorder notes an answer once it has written it, which may be after the cell has heard it.
        auto requests = recorder.Call("requests");
        ASSERT_TRUE(WaitFor([&] {
            requests = recorder.Call("requests");
            return std::ranges::all_of(requests, [](const auto& request) {
                return !QString::fromStdString(request.value("text", std::string())).startsWith("PLAY ") ||
                       request.contains("answered");
            });
        }));
        const double fFirst = requests[iAsked]["time"];
        double fLast = 0;
        for (const auto& request : requests) {
            if (QString::fromStdString(request["text"]).startsWith("PLAY "))
                fLast = std::max<double>(fLast, request["answered"]);
        }
        std::printf("%s: %d cells played %.2f s after the first request\n", sProfile, kCells, fLast - fFirst);

        // All at once, as quitting does.
        const int iEnded = recorder.EndedSessions();
        for (const auto& cell : wall) cell->decoder.Dispose();
        Await(PendingWork::AllDoneAsync());
        wall.clear();
        EXPECT_EQ(recorder.EndedSessions() - iEnded, kCells) << "each session is ended on the recorder";
    }
    EXPECT_EQ(recorder.RefusedLogIns(), 0);

    // Its password changes while the app is closed; the acceptance is the one stored from the run before. The next
    // start costs four refusals.
    recorder.SetPassword("changed");
    for (const QString sScheme : {"rtsp", "http"}) {
        QUrl service = recorder.Url();
        service.setScheme(sScheme);
        LogInRefusals::Doubt(LogInRefusals::LogInOf(service, "admin", "secret"));
    }
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < kCells; ++i) wall.push_back(View(recorder, GetParam()));
    ASSERT_TRUE(WaitFor([&] {
        return std::ranges::all_of(wall, [](const auto& cell) { return cell->decoder.State().bCredentialsRefused; });
    })) << recorder.RefusedLogIns();
    EXPECT_EQ(recorder.RefusedLogIns(), LogInRefusals::kMax);
}

TEST_P(RTSPLogIns, ARecorderThatLeavesKeepAlivesUnansweredKeepsEveryCell) {
    // It never answers a keep-alive, or answers OPTIONS, naming GET_PARAMETER, and never answers that; it ends a
    // session that has had no request that it took within 4 s.
    constexpr int kCells = 9;
    const struct {
        const char* sName;
        const char* sUnanswered;
    } recorders[] = {{"no keep-alive", "OPTIONS"}, {"no GET_PARAMETER", "GET_PARAMETER"}};
    for (const auto& [sName, sUnanswered] : recorders) {
        SCOPED_TRACE(sName);
        LogInRefusals::ForgetAll();
        auto options = Recorder(4, {{"expire_sessions", true}});
        options["script"]["OPTIONS"] = Always(kOK + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n\r\n");
        options["script"].erase(sUnanswered);
        ScriptedRtsp recorder(options["script"], options);
        std::vector<std::unique_ptr<Viewer>> wall;
        for (int i = 0; i < kCells; ++i) wall.push_back(View(recorder, GetParam()));
        for (const auto& cell : wall) ASSERT_TRUE(cell->WaitForPictures(2));
        ASSERT_TRUE(recorder.WaitForRequest(sUnanswered, 3 * kCells));
        for (const auto& cell : wall) EXPECT_TRUE(cell->WaitForPictures(2));
        EXPECT_EQ(recorder.ExpiredSessions(), 0);
        EXPECT_EQ(recorder.Count("DESCRIBE"), 2 * kCells) << "no cell had to connect again";
    }
}

/// How the password of a recorder changes while a wall of it plays.
struct Change {
    const char* sName;
    bool bKeepSessions;
    bool bEndAtRefusal;
    double fSlowedTo;  // seconds an answer, once the password has changed; 0: as before
    int iTimeout;      // of its sessions, in seconds
    bool bStalledBefore = false;
    bool bAudioSetUpUnanswered = false;
    int iCells = 9;
};

/// The recorder takes 0.2 s over each answer; once the wall plays, its password changes. Every cell ends refused,
/// and that costs four refusals on the recorder.
void ChangeWhileAWallPlays(const Change& change, TransportProtocol protocol) {
    SCOPED_TRACE(change.sName);
    LogInRefusals::ForgetAll();
    auto options = Recorder(change.iTimeout, {{"answer_delay", 0.2}});
    if (change.bAudioSetUpUnanswered) {
        WithSound(options);
        options["script"]["SETUP trackID=2"] = Always(json::array());
    }
    ScriptedRtsp recorder(options["script"], options);
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < change.iCells; ++i) wall.push_back(View(recorder, protocol));
    for (const auto& cell : wall) ASSERT_TRUE(cell->WaitForPictures(2));
    if (change.bAudioSetUpUnanswered) ASSERT_EQ(recorder.Requests("SETUP ").filter("trackID=2").size(), change.iCells);
    if (change.bStalledBefore) {
        // 6 s over each answer, longer than the 5 s between the keep-alives of a cell; then each is answered in time
        // again.
        recorder.Call("set_answer_delay", {{"seconds", 6}});
        ASSERT_TRUE(WaitFor([&] { return KeepAlivesAnswered(recorder, 0, 5.9, 60) > 0; }));
        recorder.Call("set_answer_delay", {{"seconds", 0.2}});
        const double fBack = LatestRequest(recorder);
        ASSERT_TRUE(WaitFor([&] { return KeepAlivesAnswered(recorder, fBack, 0, 1) >= change.iCells; }));
    }
    if (change.fSlowedTo > 0) recorder.Call("set_answer_delay", {{"seconds", change.fSlowedTo}});
    recorder.Call(
        "set_password",
        {{"password", "changed"}, {"keep_sessions", change.bKeepSessions}, {"end_at_refusal", change.bEndAtRefusal}});
    ASSERT_TRUE(WaitFor([&] {
        return std::ranges::all_of(wall, [](const auto& cell) { return cell->decoder.State().bCredentialsRefused; });
    })) << recorder.RefusedLogIns();
    wall.clear();
    if (change.bEndAtRefusal) {
        // The requests that other cells had on the wire as it ended every session go with their connections,
        // unjudged, and each counts as a refusal, since the app cannot tell: each is one log-in fewer that reaches the
        // recorder. On a busy machine a keep-alive may be among them.
        const int iLost = recorder.Call("lost_when_ended");
        EXPECT_LE(recorder.RefusedLogIns(), LogInRefusals::kMax);
        EXPECT_GE(recorder.RefusedLogIns(), LogInRefusals::kMax - iLost) << iLost << " lost as it ended them";
    } else {
        EXPECT_EQ(recorder.RefusedLogIns(), LogInRefusals::kMax);
    }
}

TEST_P(RTSPLogIns, APasswordChangedWhileAWallPlaysCostsFour) {
    // When the password changes the recorder ends every session; or it keeps them and refuses each keep-alive with the
    // old password, also where it then slows down to 3 s an answer, so that a wall's keep-alives would be on the wire
    // at once; or it ends them all a moment later, as it refuses a keep-alive, which the app never hears. The cells
    // began together, and their keep-alives, every 5 s, reach it spread over that time. Where it ends them at once, no
    // keep-alive is due: one lost on the wire with its connection counts as one of the four refusals, since the app
    // cannot tell whether it was refused.
    const Change changes[] = {
        {"ended", false, false, 0, 60},
        {"kept", true, false, 0, 10},
        {"kept, and the recorder slows down", true, false, 3, 10},
        {"ended at the first refusal", false, true, 0, 10},
    };
    for (const auto& change : changes) ChangeWhileAWallPlays(change, GetParam());
}

TEST_P(RTSPLogIns, APasswordChangedOnARecorderThatStalledOrLeavesARequestUnansweredCostsFour) {
    // It keeps its sessions and slows down to 3 s an answer as its password changes. Before, it stalled for longer
    // than a keep-alive interval and came back; or it never answers the SETUP of the sound, as some cameras do, so
    // that the requests of its sessions would seem to be on the wire for ever. Or it stalls as its password changes,
    // and refuses each keep-alive of a wall of four only after the next has gone.
    const Change changes[] = {
        {"once stalled", true, false, 3, 10, true},
        {"leaves the audio SETUP unanswered", true, false, 3, 10, false, true},
        {"stalls longer than a keep-alive interval", true, false, 6, 10, false, false, 4},
    };
    for (const auto& change : changes) ChangeWhileAWallPlays(change, GetParam());
}

TEST_P(RTSPLogIns, ClosingAWallJustAfterThePasswordChangedCostsFour) {
    // The recorder keeps its sessions when the password changes, and the wall is closed before any keep-alive meets
    // the new one: each TEARDOWN still carries the old credentials, as a recorder that limits its sessions needs.
    constexpr int kCells = 9;
    const auto options = Recorder(60, {{"answer_delay", 0.2}});
    ScriptedRtsp recorder(options["script"], options);
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < kCells; ++i) wall.push_back(View(recorder, GetParam()));
    for (const auto& cell : wall) ASSERT_TRUE(cell->WaitForPictures(2));
    const auto start = std::chrono::steady_clock::now();
    recorder.SetPassword("changed", true);
    for (const auto& cell : wall) cell->decoder.Dispose();
    Await(PendingWork::AllDoneAsync());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s + 1s) << "each view waits at most 2 s for its TEARDOWN";
    wall.clear();
    EXPECT_LE(recorder.RefusedLogIns(), LogInRefusals::kMax);
    EXPECT_EQ(recorder.Count("TEARDOWN"), kCells) << "each session is asked to end";
}

TEST_P(RTSPLogIns, AWallClosedAsItsRecorderSlowsDownAsksEverySessionToEnd) {
    // By the time the wall is closed the recorder takes 2.5 s over each answer, longer than a closing view waits for
    // the answer to its TEARDOWN. Every TEARDOWN still reaches it, with the credentials that its session used.
    constexpr int kCells = 4;
    const auto options = Recorder(60, {{"answer_delay", 0.2}});
    ScriptedRtsp recorder(options["script"], options);
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < kCells; ++i) wall.push_back(View(recorder, GetParam()));
    for (const auto& cell : wall) ASSERT_TRUE(cell->WaitForPictures(2));
    recorder.Call("set_answer_delay", {{"seconds", 2.5}});
    for (const auto& cell : wall) cell->decoder.Dispose();
    Await(PendingWork::AllDoneAsync());
    wall.clear();
    EXPECT_EQ(recorder.LogIns("TEARDOWN "), kCells) << "each session is asked to end";
    EXPECT_EQ(recorder.RefusedLogIns(), 0);
}

struct Silence {
    const char* sName;
    double fLogInDelay;  // seconds, at a tenth of the time, in which the app waits 3 s; negative: never
};

class RTSPUnansweredLogIns : public testing::TestWithParam<Silence> {
protected:
    void SetUp() override { LogInRefusals::ForgetAll(); }
};

INSTANTIATE_TEST_SUITE_P(, RTSPUnansweredLogIns,
                         testing::Values(Silence{"RefusesAfterTheAppGaveUp", 4.0}, Silence{"NeverAnswers", -1}),
                         [](const auto& info) { return info.param.sName; });

TEST_P(RTSPUnansweredLogIns, CountAndHoldTheCameraBackAsNoAnswer) {
    // A camera that takes longer over a wrong password than the app waits for it, or never answers one. Each view
    // that gives up is opened again, as a camera view does.
    SetTimeScale(0.1);
    auto options = ScriptedRtsp::Strict("secret");
    options["login_delay"] = GetParam().fLogInDelay;
    ScriptedRtsp camera(options["script"], options);
    const QString sNotInTime = XRUtils::GetString("the_camera_has_not_answered_the_user_name_and_password_in_time_");
    const QString sHeld = XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_");
    std::unique_ptr<Viewer> viewer;
    for (int iView = 0; iView < LogInRefusals::kMax; ++iView) {
        viewer = View(camera, TCP, "wrong");
        ASSERT_TRUE(viewer->WaitForStatus(sNotInTime)) << iView;
        // The last one's time-out holds the credentials back, and it ends saying so.
        const QString sLast = iView + 1 < LogInRefusals::kMax ? sNotInTime : sHeld;
        EXPECT_TRUE(WaitFor([&] { return viewer->decoder.State().bGivenUp && viewer->statuses.last() == sLast; }))
            << iView << ": " << viewer->statuses.last().toStdString();
        EXPECT_FALSE(viewer->decoder.State().bCredentialsRefused) << iView;
    }
    // Then the credentials are held back for a while, and a view opened now says why.
    viewer = View(camera, TCP, "wrong");
    ASSERT_TRUE(viewer->WaitForStatus(sHeld));
    EXPECT_TRUE(viewer->decoder.State().bWaitingForTurn);
    EXPECT_FALSE(viewer->decoder.State().bCredentialsRefused);
    EXPECT_EQ(camera.LogIns(), LogInRefusals::kMax);
    EXPECT_EQ(LogInRefusals::HoldOf(Account(camera, "wrong")), LogInRefusals::Hold::Unanswered);

    // Once the count lets it go, the held view asks again by itself.
    LogInRefusals::Forget(Account(camera, "wrong").account);
    EXPECT_TRUE(WaitFor([&] { return camera.LogIns() > LogInRefusals::kMax; }));
}

TEST_P(RTSPUnansweredLogIns, AreTriedAgainAloneAfterWaitsThatDouble) {
    // A view of the camera left open for an hour, at a fiftieth of the time: a log-in's 30 s are 0.6 s, a quarter of
    // an hour 18 s. Each view that gives up is opened again, as a camera view does.
    SetTimeScale(0.02);
    auto options = ScriptedRtsp::Strict("secret");
    options["login_delay"] = GetParam().fLogInDelay < 0 ? -1.0 : 0.9;  // 45 s
    ScriptedRtsp camera(options["script"], options);
    std::vector<std::unique_ptr<Viewer>> views;
    views.push_back(View(camera, TCP, "wrong"));
    QElapsedTimer open;
    open.start();
    while (open.elapsed() < Scaled(std::chrono::hours(1)).count()) {
        RunFor(20ms);
        if (views.back()->decoder.State().bGivenUp) views.push_back(View(camera, TCP, "wrong"));
    }
    // Four, one after the other; then one at a quarter of an hour, and one half an hour after it.
    EXPECT_LE(camera.LogIns(), 6);
    EXPECT_GE(camera.LogIns(), 5) << "the camera is tried again by itself";
}

TEST(RTSPLogInsAfterNoAnswer, AWrongPasswordBesideALogInWithoutAVerdictIsToldAsRefused) {
    // The camera leaves the first log-in unanswered, and then refuses the wrong password at once.
    LogInRefusals::ForgetAll();
    SetTimeScale(0.1);
    auto options = ScriptedRtsp::Strict("secret");
    options["login_delay"] = -1;
    ScriptedRtsp camera(options["script"], options);
    auto first = View(camera, TCP, "wrong");
    ASSERT_TRUE(WaitFor([&] { return first->decoder.State().bGivenUp; }));
    camera.Call("set_login_delay", {{"seconds", 0}});
    // Each view after it sends the wrong password once and says at once that it was refused; once four went, the
    // count holds the account back, and says so in the same words.
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    std::vector<std::unique_ptr<Viewer>> views;
    while (LogInRefusals::HoldOf(Account(camera, "wrong")) == LogInRefusals::Hold::None) {
        ASSERT_LT(views.size(), 2u * LogInRefusals::kMax) << "the count never held the account back";
        views.push_back(View(camera, TCP, "wrong"));
        ASSERT_TRUE(WaitFor([&] { return views.back()->decoder.State().bCredentialsRefused; })) << views.size();
        EXPECT_EQ(views.back()->decoder.sVideoFailureInformation, sRefused) << views.size();
    }
    EXPECT_EQ(LogInRefusals::HoldOf(Account(camera, "wrong")), LogInRefusals::Hold::Refused);
    EXPECT_EQ(camera.RefusedLogIns(), LogInRefusals::kMax) << "the camera counts the one it never answered too";
    // A view opened now says the same, and sends nothing.
    auto later = View(camera, TCP, "wrong");
    EXPECT_TRUE(later->WaitForStatus(sRefused));
    EXPECT_EQ(camera.LogIns(), LogInRefusals::kMax);
}

TEST(RTSPLogInsAfterNoAnswer, AWallOfARecorderSlowAfterItsBootCostsOneLogInWithoutAVerdict) {
    // For its first 35 s the recorder answers no log-in, and a log-in has 30 s for its verdict. On a fresh profile the
    // wall's log-ins go one at a time until one is accepted: the first is given up, and the wall plays once the
    // recorder answers. A cell that gives up is opened again, as a camera view does.
    LogInRefusals::ForgetAll();
    SetTimeScale(0.1);
    const auto options = Recorder(60, {{"slow_until", 3.5}});
    ScriptedRtsp recorder(options["script"], options);
    QElapsedTimer open;
    open.start();
    std::vector<std::unique_ptr<Viewer>> wall;
    for (int i = 0; i < 4; ++i) wall.push_back(View(recorder, TCP));
    std::vector<std::unique_ptr<Viewer>> givenUp;
    const QString sNotInTime = XRUtils::GetString("the_camera_has_not_answered_the_user_name_and_password_in_time_");
    ASSERT_TRUE(WaitFor([&] {
        for (auto& cell : wall) {
            if (cell->statuses.contains(sNotInTime)) givenUp.push_back(std::exchange(cell, View(recorder, TCP)));
        }
        return std::ranges::all_of(
            wall, [](const auto& cell) { return cell->statuses.contains("Media streaming has started."); });
    }));
    std::printf("the wall played %.1f s after it opened, in the app's time\n", open.elapsed() / 100.0);
    EXPECT_EQ(givenUp.size(), 1U);
    EXPECT_EQ(recorder.LogIns("DESCRIBE"), 5) << "one given up, one accepted, then the three others together";
}

}  // namespace

namespace {

class RTSPWithAPassword : public testing::TestWithParam<TransportProtocol> {
protected:
    void SetUp() override { LogInRefusals::ForgetAll(); }
};

INSTANTIATE_TEST_SUITE_P(, RTSPWithAPassword, kEveryTransport, testing::PrintToStringParamName());

TEST_P(RTSPWithAPassword, PlaysOnOneSessionPastTheTimeOfALogIn) {
    // The log-in was answered at once; nothing of it may still be waiting for a verdict when its time runs out.
    SetTimeScale(0.1);
    const auto options = Recorder(3, json::object());
    ScriptedRtsp camera(options["script"], options);
    auto viewer = View(camera, GetParam());
    ASSERT_TRUE(viewer->WaitForPictures(2));
    const auto until = std::chrono::steady_clock::now() + 3 * Scaled(LogInRefusals::kLogInTimeout);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(viewer->WaitForPictures(1)) << viewer->statuses.join('\n').toStdString();
    }
    EXPECT_EQ(viewer->statuses.filter("has not answered").size(), 0);
    EXPECT_EQ(camera.LogIns("DESCRIBE"), 1);
    EXPECT_EQ(camera.Count("TEARDOWN"), 0);
    EXPECT_EQ(camera.RefusedLogIns(), 0);
}

}  // namespace
