#include "streaming/mjpeg/HTTPStream.h"

#include <gmock/gmock.h>
#include <QSslConfiguration>

#include "core/Log.h"
#include "core/Strings.h"
#include "platform/DigestAuthenticationHeader.h"
#include "platform/HttpAuthentication.h"
#include "platform/logins/LogInRefusals.h"
#include "support/ExpectedReports.h"
#include "support/MjpegServer.h"
#include "support/Refusals.h"
#include "support/Wait.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

std::shared_ptr<HTTPStream> Open(const QUrl& url, const QString& sPassword = MjpegServer::kPassword) {
    return Await(HTTPStream::GetHTTPStreamAsync(url, MjpegServer::kUser, sPassword));
}

/// The authentication scheme of each request that the camera has seen, with the Digest algorithm where one is named.
std::vector<std::string> Schemes(MjpegServer& camera) {
    std::vector<std::string> schemes;
    for (const auto& request : camera.Requests()) {
        const QString sValue = QString::fromStdString(request.at("authorization"));
        const QString sAlgorithm = DigestAuthenticationHeader::Parameter(sValue, "algorithm");
        schemes.push_back((sValue.section(' ', 0, 0) + (sAlgorithm.isEmpty() ? "" : ' ' + sAlgorithm)).toStdString());
    }
    return schemes;
}

}  // namespace

TEST(HTTPStream, GivesThePasswordOnlyWhenAskedAndInTheStrongestScheme) {
    PCLUtility::StartLogging();
    // What the camera asks for, and the schemes of the requests that it sees.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"none", {""}},           {"basic", {"", "Basic"}},           {"digest", {"", "Digest"}},
        {"both", {"", "Digest"}}, {"sha256", {"", "Digest SHA-256"}}, {"all", {"", "Digest SHA-256"}}};
    for (const auto& [sAsked, schemes] : cases) {
        MjpegServer camera({{"authentication", sAsked}});
        const auto snapshot = Open(camera.SnapshotUrl());
        ASSERT_TRUE(snapshot->stream) << sAsked;
        EXPECT_TRUE(Await(snapshot->stream->ReadToEndAsync(kPatience)).endsWith("\xFF\xD9"));
        EXPECT_EQ(Schemes(camera), schemes) << sAsked;
    }
    EXPECT_THAT(PCLUtility::GetLog().toStdString(), testing::Not(HasSubstr("response=")));

    MjpegServer camera({{"location", "/snapshot.jpg"}, {"authentication", "digest"}});
    EXPECT_TRUE(Open(camera.Url("/redirect"))->stream);
}

TEST(HTTPStream, UsesAnAcceptedNonceAgainWithTheNextCount) {
    // The camera takes no count twice, and checks that "uri" names the request.
    MjpegServer camera({{"authentication", "digest"}});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Open(camera.Url("/snapshot.jpg?n=" + QString::number(i)))->stream);
    EXPECT_THAT(Schemes(camera), ElementsAre("", "Digest", "Digest", "Digest"));
    EXPECT_THAT(camera.Requests().back().at("authorization").get<std::string>(), HasSubstr("nc=00000003"));

    // Neither another camera nor another user of this one is given the nonce.
    MjpegServer other({{"authentication", "digest"}});
    EXPECT_TRUE(Open(other.SnapshotUrl())->stream);
    EXPECT_THAT(Schemes(other), ElementsAre("", "Digest"));
    EXPECT_FALSE(Await(HTTPStream::GetHTTPStreamAsync(camera.SnapshotUrl(), "guest", "x"))->stream);
    EXPECT_EQ(camera.Requests()[4].at("authorization"), "");

    // A camera that has forgotten its nonce asks anew, and is answered at once.
    camera.NewNonce();
    EXPECT_TRUE(Open(camera.SnapshotUrl())->stream);
    const auto requests = camera.Requests();
    EXPECT_EQ(requests.size(), 8U);
    EXPECT_THAT(requests.back().at("authorization").get<std::string>(), HasSubstr("nc=00000001"));

    // A nonce that was accepted and has gone stale since is no refusal: the new one is answered.
    camera.Set({{"stale", true}});
    EXPECT_TRUE(Open(camera.SnapshotUrl())->stream);
    EXPECT_EQ(RefusalsOf(LogInRefusals::LogInOf(camera.Url(), "admin", "secret").account), 0);

    // Without a quality of protection there is no count, and the nonce goes again all the same.
    MjpegServer plain({{"authentication", "sha256"}, {"qop", ""}});
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Open(plain.SnapshotUrl())->stream);
    EXPECT_THAT(Schemes(plain), ElementsAre("", "Digest SHA-256", "Digest SHA-256"));
    EXPECT_THAT(plain.Requests().back().at("authorization").get<std::string>(), testing::Not(HasSubstr("nc=")));

    // Two requests that meet the same challenge at once count on from each other.
    MjpegServer busy({{"authentication", "digest"}, {"delay", 0.2}});
    auto first = HTTPStream::GetHTTPStreamAsync(busy.SnapshotUrl(), MjpegServer::kUser, MjpegServer::kPassword);
    auto second = HTTPStream::GetHTTPStreamAsync(busy.SnapshotUrl(), MjpegServer::kUser, MjpegServer::kPassword);
    EXPECT_TRUE(Await(std::move(first))->stream);
    EXPECT_TRUE(Await(std::move(second))->stream);
    EXPECT_THAT(Schemes(busy), ElementsAre("", "", "Digest", "Digest"));
}

TEST(HTTPStream, AStaleNonceThatWasJustGivenIsARefusal) {
    // A camera that takes the count of another process with its nonce for a replay calls it stale, and takes the
    // next answer.
    MjpegServer replaying({{"authentication", "digest"}});
    ASSERT_TRUE(Open(replaying.SnapshotUrl())->stream);
    HttpAuthentication::ForgetAll();  // as a new process
    EXPECT_TRUE(Open(replaying.SnapshotUrl())->stream);
    EXPECT_THAT(Schemes(replaying), ElementsAre("", "Digest", "", "Digest", "Digest"));
    EXPECT_EQ(RefusalsOf(LogInRefusals::LogInOf(replaying.Url(), "admin", "secret").account), 0);

    // Every answer comes too late for the nonce that it answers, so the camera takes none: asking again would sign
    // one request after another without end. The new nonce of the stale 401 is answered, and called stale at once.
    MjpegServer camera({{"authentication", "digest"}, {"nonce_lifetime", 0}});
    const auto refused = Open(camera.SnapshotUrl());
    EXPECT_FALSE(refused->stream);
    EXPECT_TRUE(refused->bCredentialsRefused);
    EXPECT_THAT(Schemes(camera), ElementsAre("", "Digest", "Digest"));
    EXPECT_EQ(RefusalsOf(LogInRefusals::LogInOf(camera.Url(), "admin", "secret").account), 1);

    // A camera that calls a wrong answer stale and gives the same nonce again has refused it: it is not sent twice.
    MjpegServer repeating({{"authentication", "digest"}, {"stale_refusals", true}});
    const auto wrong = Open(repeating.SnapshotUrl(), "wrong");
    EXPECT_TRUE(wrong->bCredentialsRefused);
    EXPECT_THAT(Schemes(repeating), ElementsAre("", "Digest"));
    EXPECT_EQ(RefusalsOf(LogInRefusals::LogInOf(repeating.Url(), "admin", "wrong").account), 1);
}

TEST(HTTPStream, ACameraThatRenewsItsNonceTakesTheRightPasswordOnAndOn) {
    // Each time the camera answers the nonce that it took before with 401 and a new nonce, not called stale: the old
    // one has had its time, and the credentials were not judged.
    MjpegServer camera({{"authentication", "digest"}});
    ASSERT_TRUE(Open(camera.SnapshotUrl())->stream);
    for (int i = 0; i < 2 * LogInRefusals::kMax; ++i) {
        camera.NewNonce();
        ASSERT_TRUE(Open(camera.SnapshotUrl())->stream) << i;
    }
    EXPECT_EQ(camera.Requests().size(), 2U + 2 * 2 * LogInRefusals::kMax);
    const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword);
    EXPECT_EQ(RefusalsOf(login.account), 0);
    EXPECT_TRUE(LogInRefusals::IsAccepted(login));

    // The same with a password that has changed on the camera: the answer to the new nonce is the refusal.
    camera.Set({{"password", "changed"}});
    camera.NewNonce();
    EXPECT_TRUE(Open(camera.SnapshotUrl())->bCredentialsRefused);
    EXPECT_EQ(RefusalsOf(login.account), 1);
}

TEST(HTTPStream, ALogInHasTheTimeThatASlowCameraTakesToRefuseIt) {
    // Cameras slow down failed log-ins. Six paths ask at once: four log in, and the camera's refusals come later than
    // the ten seconds that the first request of each has. They are heard, and the other two are held back.
    MjpegServer camera(
        {{"authentication", "digest"}, {"password", "changed"}, {"slow_answers", {{"/snapshot.jpg", 12}}}});
    std::vector<Task<std::shared_ptr<HTTPStream>>> opening;
    for (int i = 0; i < 6; ++i) {
        opening.push_back(
            HTTPStream::GetHTTPStreamAsync(camera.SnapshotUrl(), MjpegServer::kUser, MjpegServer::kPassword));
    }
    for (auto& task : opening) EXPECT_TRUE(Await(std::move(task))->bCredentialsRefused);
    EXPECT_EQ(camera.Refusals(), LogInRefusals::kMax);
}

TEST(HTTPStream, LogInsThatGetNoAnswerCountAndAreToldAsNoAnswer) {
    // A camera that never answers a request with credentials. Six paths ask at once: four log in and are given up
    // after a log-in's time; the other two are held back, and say that the camera gave no answer.
    MjpegServer camera({{"authentication", "digest"}, {"unanswered", true}});
    // Each log-in has the request's own 10 s, one after another. Shortened further, the count would forget the first
    // of them, after `kUnansweredFor`, before a busy machine has given up the fourth, and let a fifth go.
    SetTimeScale(0.2);
    std::vector<Task<std::shared_ptr<HTTPStream>>> opening;
    for (int i = 0; i < 6; ++i) {
        opening.push_back(
            HTTPStream::GetHTTPStreamAsync(camera.SnapshotUrl(), MjpegServer::kUser, MjpegServer::kPassword));
    }
    int iHeldBack = 0;
    for (auto& task : opening) {
        const auto opened = Await(std::move(task));
        EXPECT_FALSE(opened->stream);
        EXPECT_FALSE(opened->bCredentialsRefused);
        if (opened->bCredentialsUnanswered) {
            ++iHeldBack;
            EXPECT_EQ(opened->sError, XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_"));
        }
    }
    SetTimeScale(1);
    EXPECT_EQ(iHeldBack, 2);
    const auto requests = camera.Requests();
    EXPECT_EQ(std::ranges::count_if(requests, [](const auto& request) { return request.at("authorization") != ""; }),
              LogInRefusals::kMax);
    const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword);
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::Unanswered);
}

TEST(HTTPStream, AnswersTheWellFormedChallengeWhereAMalformedOneComesFirst) {
    for (const char* sAuthentication : {"digest", "all"}) {
        MjpegServer camera({{"authentication", sAuthentication}, {"malformed_first", true}});
        const auto opened = Open(camera.SnapshotUrl());
        EXPECT_TRUE(opened->stream) << sAuthentication;
        EXPECT_EQ(camera.Refusals(), 0) << sAuthentication;
    }
}

TEST(HTTPStream, NeverSendsOneNonceWithOneCountTwice) {
    // Six cameras behind one address, which challenges each request with a nonce of its own and refuses a count that
    // comes again with its nonce. Their snapshots and streams ask at once, and then one after another.
    MjpegServer camera({{"authentication", "digest"}, {"fresh_nonce", true}, {"delay", 0.1}});
    for (int iRound = 0; iRound < 3; ++iRound) {
        std::vector<Task<std::shared_ptr<HTTPStream>>> opening;
        for (int i = 0; i < 6; ++i) {
            const QUrl url = camera.Url(QString(i % 2 ? "/snapshot.jpg?camera=%1" : "/video%1.mjpg").arg(i));
            opening.push_back(HTTPStream::GetHTTPStreamAsync(url, MjpegServer::kUser, MjpegServer::kPassword));
        }
        for (auto& task : opening) {
            const auto opened = Await(std::move(task));
            EXPECT_TRUE(opened->stream) << iRound << " " << opened->sError.toStdString();
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Open(camera.SnapshotUrl())->stream);
    EXPECT_EQ(camera.Refusals(), 0);

    // The first of two requests that met different challenges is taken last, and its nonce is used again.
    MjpegServer late({{"authentication", "digest"}, {"fresh_nonce", true}, {"slow_answers", {{"/snapshot.jpg", 0.5}}}});
    auto first = HTTPStream::GetHTTPStreamAsync(late.SnapshotUrl(), MjpegServer::kUser, MjpegServer::kPassword);
    ASSERT_TRUE(WaitFor([&] { return late.Requests().size() == 2; }));
    EXPECT_TRUE(Open(late.Url("/snapshot.jpg?second"))->stream);
    EXPECT_TRUE(Await(std::move(first))->stream);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Open(late.Url("/snapshot.jpg?again"))->stream);
    EXPECT_EQ(late.Refusals(), 0);

    // A session form's key is made once, from the first client nonce, and stays with its nonce.
    for (const char* sAuthentication : {"digest", "sha256"}) {
        MjpegServer session({{"authentication", sAuthentication}, {"session", true}});
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Open(session.SnapshotUrl())->stream) << sAuthentication;
        EXPECT_EQ(session.Requests().size(), 4U) << sAuthentication;
        EXPECT_EQ(session.Refusals(), 0) << sAuthentication;
    }
}

TEST(HTTPStream, LogInsThatStartTogetherCostAWrongPasswordFourRefusalsAtMost) {
    // Six paths to one camera, or six cameras behind one address with the same account, all ask at once. Those past
    // four wait for a log-in under way to end: with the right password they all get in, with a wrong one the camera
    // sees four refused log-ins and no more.
    for (const QString& sPassword : {QString(MjpegServer::kPassword), QString("wrong")}) {
        MjpegServer camera({{"authentication", "digest"}, {"fresh_nonce", true}, {"delay", 0.2}});
        std::vector<Task<std::shared_ptr<HTTPStream>>> opening;
        for (int i = 0; i < 6; ++i) {
            const QUrl url = camera.Url(QString(i % 2 ? "/snapshot.jpg?camera=%1" : "/video%1.mjpg").arg(i));
            opening.push_back(HTTPStream::GetHTTPStreamAsync(url, MjpegServer::kUser, sPassword));
        }
        int iOpened = 0;
        for (auto& task : opening) iOpened += Await(std::move(task))->stream ? 1 : 0;
        const bool bRight = sPassword == MjpegServer::kPassword;
        EXPECT_EQ(iOpened, bRight ? 6 : 0);
        EXPECT_EQ(camera.Refusals(), bRight ? 0 : LogInRefusals::kMax);
    }
}

TEST(HTTPStream, ALogInThatWaitsForItsTurnSendsNothingWhenItEndsMeanwhile) {
    // A log-in is under way, for as long as the camera takes to answer it; the next waits for its verdict, as the
    // camera has not accepted the credentials yet, and then the page that wanted it is left.
    MjpegServer camera({{"authentication", "digest"}, {"slow_answers", {{"/snapshot.jpg", 1.5}}}});
    Task<std::shared_ptr<HTTPStream>> slow =
        HTTPStream::GetHTTPStreamAsync(camera.SnapshotUrl(), MjpegServer::kUser, MjpegServer::kPassword);
    ASSERT_TRUE(WaitFor([&] { return camera.Requests().size() == 2; }));
    const CancelToken left;
    auto waiting = HTTPStream::GetHTTPStreamAsync(camera.Url("/snapshot.jpg?next"), MjpegServer::kUser,
                                                  MjpegServer::kPassword, {.cancel = left});
    ASSERT_TRUE(WaitFor([&] { return camera.Requests().size() == 3; }));
    RunFor(200ms);
    left.Cancel();
    const auto ended = Await(std::move(waiting));
    EXPECT_FALSE(ended->stream);
    EXPECT_FALSE(ended->bCredentialsRefused);
    EXPECT_TRUE(Await(std::move(slow))->stream);
    RunFor(200ms);
    const auto requests = camera.Requests();
    EXPECT_EQ(requests.size(), 3U) << requests.dump();
    EXPECT_EQ(camera.Refusals(), 0);
}

TEST(HTTPStream, AnExchangeEndedWhileItsLogInIsOnItsWayHearsTheVerdict) {
    // The camera takes 2.5 s over each answer to credentials. An exchange with it is ended as soon as they have gone,
    // again and again: each verdict still counts as it comes, an acceptance clearing and a refusal counting.
    for (const QString& sPassword : {QString(MjpegServer::kPassword), QString("wrong")}) {
        SCOPED_TRACE(sPassword.toStdString());
        LogInRefusals::ForgetAll();
        MjpegServer camera({{"authentication", "digest"}, {"slow_answers", {{"/snapshot.jpg", 2.5}}}});
        const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, sPassword);
        const bool bRight = sPassword == MjpegServer::kPassword;
        const auto signedRequests = [&] {
            const auto requests = camera.Requests();
            return std::ranges::count_if(requests,
                                         [](const auto& request) { return request.at("authorization") != ""; });
        };
        for (int iTry = 0; iTry < (bRight ? LogInRefusals::kMax + 1 : LogInRefusals::kMax); ++iTry) {
            const CancelToken left;
            auto opening =
                HTTPStream::GetHTTPStreamAsync(camera.SnapshotUrl(), MjpegServer::kUser, sPassword, {.cancel = left});
            ASSERT_TRUE(WaitFor([&] { return signedRequests() > iTry; })) << iTry;
            left.Cancel();
            const auto ended = Await(std::move(opening));
            EXPECT_FALSE(ended->stream) << iTry;
            EXPECT_EQ(LogInRefusals::IsAccepted(login), bRight) << iTry;
            EXPECT_EQ(RefusalsOf(login.account), bRight ? 0 : iTry + 1) << iTry;
        }
        EXPECT_EQ(LogInRefusals::HoldOf(login), bRight ? LogInRefusals::Hold::None : LogInRefusals::Hold::Refused);
        const auto opened = Open(camera.SnapshotUrl(), sPassword);
        EXPECT_EQ(bool(opened->stream), bRight);
        EXPECT_EQ(opened->bCredentialsRefused, !bRight);
        EXPECT_EQ(opened->bCredentialsUnanswered, false);
        EXPECT_EQ(camera.Refusals(), bRight ? 0 : LogInRefusals::kMax) << "nothing more was sent";
    }
}

TEST(HTTPStream, QuittingWaitsForALogInOnItsWayOnlyAMoment) {
    // The camera never answers the credentials, and the program quits as they are on their way.
    MjpegServer camera({{"authentication", "digest"}, {"unanswered", true}});
    const CancelToken left;
    auto opening = HTTPStream::GetHTTPStreamAsync(camera.SnapshotUrl(), MjpegServer::kUser, MjpegServer::kPassword,
                                                  {.cancel = left});
    ASSERT_TRUE(WaitFor([&] { return camera.Requests().size() == 2; }));
    PendingWork::Quitting().Cancel();
    left.Cancel();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Await(std::move(opening))->stream);
    EXPECT_TRUE(Await(PendingWork::AllDoneAsync(kPatience)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, Scaled(LogInRefusals::kLogInTimeout) / 3)
        << "a moment, not the log-in's time";
    PendingWork::Quitting() = {};
}

TEST(HTTPStream, SaysWhyThereIsNoStream) {
    MjpegServer camera({{"authentication", "both"}});
    const auto refused = Open(camera.Url(), "wrong");
    EXPECT_FALSE(refused->stream);
    EXPECT_TRUE(refused->bCredentialsRefused);
    EXPECT_EQ(refused->sError, XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
    EXPECT_THAT(Schemes(camera), ElementsAre("", "Digest"));

    for (const QUrl& url : {camera.Url("/status/404"), QUrl("http://127.0.0.1:9/"), QUrl("file:///etc/passwd")}) {
        const auto failed = Open(url);
        EXPECT_FALSE(failed->stream);
        EXPECT_FALSE(failed->bCredentialsRefused);
        EXPECT_FALSE(failed->sError.isEmpty());
    }

    const ExpectedReports reports({"Unhandled HttpStatusCode in GetImage: "});
    EXPECT_FALSE(Open(camera.Url("/status/403"))->stream);
    EXPECT_EQ(
        reports.Count("Unhandled HttpStatusCode in GetImage: Forbidden\r\n" + camera.Url("/status/403").toString()), 1)
        << reports.All().join('|').toStdString();
}

TEST(HTTPStream, KeepsCredentialsFromAnotherHost) {
    MjpegServer other({{"address", "127.0.0.2"}, {"authentication", "both"}});
    MjpegServer camera({{"location", other.Url().toString().toStdString()}});
    EXPECT_FALSE(Open(camera.Url("/redirect"))->stream);
    EXPECT_THAT(Schemes(other), ElementsAre(""));
}

TEST(HTTPStream, FallsBackToHTTPOnlyWhenHTTPSCannotBeHad) {
    MjpegServer secure({{"tls", true}, {"authentication", "digest"}});
    EXPECT_FALSE(Open(secure.Url())->stream);  // an unknown certificate, and nothing at port 80

    MjpegServer plain({{"port", 80}, {"authentication", "both"}});
    EXPECT_TRUE(Open(secure.Url())->stream);
    EXPECT_THAT(Schemes(plain), ElementsAre("", "Digest"));

    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificate(QSslCertificate(secure.Certificate()));
    QSslConfiguration::setDefaultConfiguration(trust);
    EXPECT_TRUE(Open(secure.Url())->stream);
    EXPECT_FALSE(Open(secure.Url(), "wrong")->stream);
    // Another password does not go with the nonce that was accepted.
    EXPECT_THAT(Schemes(secure), ElementsAre("", "Digest", "", "Digest"));
    EXPECT_EQ(plain.Requests().size(), 2u);
}

TEST(HTTPStream, NeverGivesThePasswordInTheClearAfterLeavingHTTPS) {
    PCLUtility::StartLogging();
    MjpegServer secure({{"tls", true}, {"authentication", "basic"}});
    MjpegServer plain({{"port", 80}, {"authentication", "basic"}});
    const auto refused = Open(secure.Url());
    EXPECT_FALSE(refused->stream);
    EXPECT_TRUE(refused->bBasicRefused);
    EXPECT_EQ(refused->sError, XRUtils::GetString("the_password_was_not_sent_in_the_clear_"));
    EXPECT_THAT(Schemes(plain), ElementsAre(""));
    const std::string sLog = PCLUtility::GetLog().toStdString();
    EXPECT_THAT(sLog, HasSubstr("Basic authentication refused"));
    EXPECT_THAT(sLog, testing::Not(HasSubstr(MjpegServer::kPassword)));

    // Plain HTTP that the user chose is another matter.
    EXPECT_TRUE(Open(plain.Url())->stream);
    EXPECT_THAT(Schemes(plain), ElementsAre("", "", "Basic"));
}
