/*
 * Runs the HTTP client against local servers that answer by script, and checks both what the
 * caller gets and what the server was sent. Most tests go through Send, which awaits the whole
 * response; the streaming ones open a body and read it piece by piece. Accepted log-ins and counts
 * of refused ones outlive a single request, so the order of the requests within a test matters.
 */
#include "platform/Http.h"
#include "platform/HttpAuthentication.h"

#include <gmock/gmock.h>
#include <QThread>

#include "platform/logins/LogInRefusals.h"
#include "support/Failures.h"
#include "support/MjpegServer.h"
#include "support/Refusals.h"
#include "support/WebServer.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;

namespace {

// Any status comes back as a response; only a failure of the exchange itself is thrown.
HttpResponse Send(HttpRequest request) {
    return Await(Http::SendAsync(std::move(request)));
}

TEST(Http, SendsOnlyWhatItIsGivenAndReadsTheBodyOfAFailure) {
    WebServer server;
    server.Route("/Soap", {{"status", 500}, {"body", "<Fault>é</Fault>"}});
    QUrl url = server.Url("/Soap?A=b%20c");
    // The name and password in the URL must not travel: the exact list of headers below has no
    // Authorization.
    url.setUserInfo("name:secret");

    const auto response = Send({.url = url, .method = "POST", .headers = {{"SOAPAction", "x"}}, .body = "<Ask/>"});

    EXPECT_EQ(response.Text(), "<Fault>é</Fault>");
    EXPECT_EQ(response.iStatus, 500);
    // The 500 becomes an exception only when the caller asks for success.
    EXPECT_THROW(response.EnsureSuccess(), HttpStatusError);
    const auto request = server.Requests().at(0);
    EXPECT_EQ(request.sTarget, "/Soap?A=b%20c");
    EXPECT_EQ(request.sBody, "<Ask/>");
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + QByteArray::number(server.Port()));
    EXPECT_THAT(request.headers, ElementsAre(Key("Host"), Key("SOAPAction"), Key("Content-Length"), Key("Connection")));
}

TEST(Http, FindsTheBodyHoweverTheAnswerIsCutUp) {
    // The first body ends by its length, before the surplus text. The second has no length and
    // ends with the connection; its head has a blank line in front, a stray line, a folded header
    // and bare line feeds. In the third the chunks, 2 and 3 bytes long, win over the false length
    // of 1.
    const QByteArray answers[] = {
        "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello and more",
        "\r\nHTTP/1.0 200\nstray line\nX: a\n b\n\nhello",
        "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: "
        "Chunked\r\n\r\n2;x=y\r\nhe\r\n03\r\nllo\r\n0\r\n\r\n",
    };
    for (const QByteArray& answer : answers) {
        std::optional<HttpBodyDecoder> decoder;
        QByteArray received;
        QByteArray body;
        // One byte at a time puts a cut at every possible place.
        for (const char byte : answer) {
            received += byte;
            if (decoder) {
                // Both Take calls work on the same buffer and must remove what they use, or bytes
                // would be counted twice in the body.
                body += decoder->Take(received, 100);
            } else if (const auto head = HttpResponseHead::Take(received)) {
                decoder.emplace(*head, "GET");
            }
        }
        EXPECT_EQ(body, "hello") << answer.data();
        // Without a length, the end of the connection is the only end, so the decoder must accept
        // it here.
        EXPECT_TRUE(decoder.value().MayEnd());
    }
}

TEST(Http, TellsFailuresApartByKind) {
    WebServer server;
    server.Route("/silent", {{"raw", ""}, {"then_stall", true}});
    server.Route("/endless", {{"body", "x"}, {"then_stall", true}});
    server.Route("/hangup", {{"raw", ""}});
    server.Route("/short", {{"raw", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"}});
    server.Route("/rtsp", {{"raw", "RTSP/1.0 400 Bad Request\r\n\r\n"}});
    // A header that never ends must fail as bad data, not be collected without limit.
    server.Route("/headers", {{"raw", "HTTP/1.1 200 OK\r\nX: " + std::string(70'000, 'x')}});
    server.Route("/chunk", {{"raw", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n"}});
    // 10 bytes sent 11 times make 110, over the limit of 100 that the request sets below.
    server.Route("/large", {{"body", "0123456789"}, {"repeat", 11}});

    using enum ErrorKind;
    const std::pair<HttpRequest, ErrorKind> cases[] = {
        {{.url = QUrl("file:///etc/passwd")}, InvalidArgument},
        {{.url = server.Url(), .headers = {{"X", "a\r\nInjected: b"}}}, InvalidArgument},
        {{.url = QUrl("http://127.0.0.1:1/")}, Refused},
        {{.url = QUrl("http://192.0.2.1/")}, Unreachable},
        {{.url = server.Url("/silent"), .timeout = 200ms}, TimedOut},
        {{.url = server.Url("/endless"), .timeout = 200ms}, TimedOut},
        {{.url = server.Url("/hangup"), .method = "POST"}, Reset},
        {{.url = server.Url("/short")}, Reset},
        {{.url = server.Url("/rtsp")}, InvalidData},
        {{.url = server.Url("/headers")}, InvalidData},
        {{.url = server.Url("/chunk")}, InvalidData},
        {{.url = server.Url("/large"), .maxBodySize = 100}, InvalidData},
    };
    for (const auto& [request, kind] : cases) {
        EXPECT_EQ(FailureOf(Http::SendAsync(request)), kind) << request.url.toString().toStdString();
    }
    // The server may have carried out the POST before it hung up, so sending it again could do the
    // work twice.
    EXPECT_EQ(std::ranges::count(server.Requests(), "/hangup", &WebRequest::sTarget), 1) << "a command was repeated";
}

TEST(Http, AnswersAChallengeOnceAndPrefersDigest) {
    WebServer server;
    // The quote has to be escaped inside Digest's quoted user name, and the colon in the password
    // must survive Basic, which joins name and password with one.
    const std::string sUser = "a\"b";
    server.Route("/Both", {{"auth", {"basic", "digest", "digest-sha256"}}, {"user", sUser}, {"password", "pä:ss"}});
    server.Route("/basic", {{"auth", {"basic"}}, {"user", sUser}, {"password", "pä:ss"}});
    server.Route("/sha", {{"auth", {"digest-sha256", "basic"}}, {"user", sUser}, {"password", "pä:ss"}});
    server.Route("/new", {{"auth", {"digest-sha512-256", "basic"}}, {"user", sUser}, {"password", "pä:ss"}});

    // Gives the scheme of each request that one Send caused, with an empty entry for a request
    // without credentials. So "", "Digest" is a bare request, its challenge and one answer.
    const auto schemesSent = [&](const char* sPath, const QString& sPassword, int iStatus) {
        const auto before = server.Requests().size();
        EXPECT_EQ(Send({.url = server.Url(sPath), .credentials = {"a\"b", sPassword}}).iStatus, iStatus);
        const auto requests = server.Requests();
        QByteArrayList schemes;
        for (auto i = before; i < requests.size(); ++i)
            schemes << requests[i].Header("Authorization").split(' ').first();
        return schemes;
    };
    EXPECT_THAT(schemesSent("/Both?Q=1", "pä:ss", 200), ElementsAre("", "Digest"));
    // The accepted nonce goes with the next request at once, but not with another password: that would be one more
    // failed log-in.
    EXPECT_THAT(schemesSent("/Both", "pä:ss", 200), ElementsAre("Digest"));
    // A wrong password is tried once and its 401 handed back, with no second scheme tried after
    // it.
    EXPECT_THAT(schemesSent("/Both", "wrong", 401), ElementsAre("", "Digest"));
    // The failure with the other password has not cost this one its accepted nonce.
    EXPECT_THAT(schemesSent("/Both", "pä:ss", 200), ElementsAre("Digest"));
    EXPECT_THAT(schemesSent("/basic", "pä:ss", 200), ElementsAre("Digest", "Basic"));  // the server's nonce
    // Nothing has been accepted for this password, so the first request goes bare.
    EXPECT_THAT(schemesSent("/basic", "wrong", 401), ElementsAre("", "Basic"));
    // SHA-256 before MD5, whatever the order of the challenges.
    EXPECT_THAT(server.Requests().at(1).Header("Authorization").toStdString(), HasSubstr("algorithm=SHA-256"));
    // Basic only where no Digest can be answered.
    EXPECT_THAT(schemesSent("/new", "pä:ss", 200), ElementsAre("", "Basic"));
    // Basic was the last scheme accepted on this server, and no older Digest goes ahead of the
    // challenge.
    EXPECT_THAT(schemesSent("/sha", "pä:ss", 200), ElementsAre("", "Digest"));

    for (const char* sPath : {"/basic", "/new"}) {
        // The third credential asks for a secure log-in. Over plain HTTP that rules out Basic, so
        // the request fails instead of sending the password readably.
        const HttpRequest secure{.url = server.Url(sPath), .credentials = {"a\"b", "pä:ss", true}};
        EXPECT_EQ(FailureOf(Http::SendAsync(secure)), ErrorKind::Denied);
        EXPECT_FALSE(server.Requests().back().Header("Authorization").startsWith("Basic")) << sPath;
    }
}

TEST(Http, OnlyASuccessClearsRefusedLogInsAndOnlyAJudgedOneCounts) {
    MjpegServer camera({{"authentication", "digest"}, {"fresh_nonce", true}});
    const HttpCredentials credentials{MjpegServer::kUser, MjpegServer::kPassword};
    const auto login = LogInRefusals::LogInOf(camera.Url(), MjpegServer::kUser, MjpegServer::kPassword);
    // The counts are shared by the whole process, so what earlier tests left would distort the
    // numbers below.
    LogInRefusals::ForgetAll();
    // Starts from 3, so that both a wrong reset and a wrong increase would show.
    LogInRefusals::AddUpTo(login, 3);
    // A camera that answers a locked account with 403, or is busy, has neither taken nor refused the credentials.
    for (const int iStatus : {403, 503}) {
        EXPECT_EQ(Send({.url = camera.Url(QString("/status/%1").arg(iStatus)), .credentials = credentials}).iStatus,
                  iStatus);
        EXPECT_EQ(RefusalsOf(login.account), 3) << iStatus;
    }
    EXPECT_EQ(Send({.url = camera.SnapshotUrl(), .credentials = credentials}).iStatus, 200);
    EXPECT_EQ(RefusalsOf(login.account), 0);
    EXPECT_TRUE(LogInRefusals::IsAccepted(login));

    // A password changed on the camera. Its 401 to the nonce that had been accepted brings a new nonce, which says
    // only that the old one has had its time: the answer to the new one is the refusal.
    camera.Set({{"password", "changed"}});
    EXPECT_EQ(Send({.url = camera.SnapshotUrl(), .credentials = credentials}).iStatus, 401);
    // The camera refused twice, once for the old nonce and once for the new, but only the second
    // judged the password, so the count rises by one.
    EXPECT_EQ(camera.Refusals(), 2);
    EXPECT_EQ(RefusalsOf(login.account), 1);
    EXPECT_FALSE(LogInRefusals::IsAccepted(login));

    // A camera that keeps its nonce refuses the credentials on it: that is the refusal, and nothing is asked again.
    MjpegServer keeping({{"authentication", "digest"}});
    EXPECT_EQ(Send({.url = keeping.SnapshotUrl(), .credentials = credentials}).iStatus, 200);
    keeping.Set({{"password", "changed"}});
    const int iBefore = RefusalsOf(login.account);  // the same account: host, user and password
    EXPECT_EQ(Send({.url = keeping.SnapshotUrl(), .credentials = credentials}).iStatus, 401);
    // The bare request, its answer that was accepted, and the one refused after the change; a
    // fourth would be a repeated log-in.
    EXPECT_EQ(keeping.Requests().size(), 3U);
    EXPECT_EQ(RefusalsOf(login.account), iBefore + 1);
    // Both stores outlive this test, and the accepted and refused log-ins must not reach the next
    // one.
    HttpAuthentication::ForgetAll();
    LogInRefusals::ForgetAll();
}

TEST(Http, SplitsChallengesThatShareAHeader) {
    // The comma and the word Digest inside the quoted realm must not start a challenge, nor may
    // the nonce with spaces round its equals sign.
    const HttpResponseHead head{
        .headers = {{"www-authenticate", R"(Basic realm="a, Digest b", Digest qop="auth", nonce = n)"}}};
    const auto challenges = head.Challenges();
    // Asserted because the second entry is read below.
    ASSERT_EQ(challenges.size(), 2U);
    EXPECT_EQ(challenges[1].sScheme, "Digest");
    EXPECT_EQ(challenges[1].sParameter, R"(qop="auth", nonce = n)");
}

TEST(Http, CredentialsFollowARedirectOnlyOnTheirHost) {
    WebServer camera;
    // Another loopback address, so it counts as a different host.
    WebServer other(nlohmann::json{{"host", "127.0.0.2"}});
    const auto redirect = [&](const char* sPath, int iStatus, const QString& sTo) {
        camera.Route(sPath, {{"status", iStatus}, {"headers", {{"Location", sTo.toStdString()}}}});
    };
    // A relative target, which resolves against /moved to /picture.
    redirect("/moved", 301, "picture");
    redirect("/away", 302, other.Url("/picture").toString());
    redirect("/soap", 307, other.Url("/soap").toString());
    redirect("/file", 302, "file:///etc/passwd");
    redirect("/circle", 302, "/circle");
    // Both servers would take the same password, so a 401 from the other host shows that it was
    // not sent there.
    for (auto* server : {&camera, &other}) server->Route("/picture", {{"auth", {"basic"}}, {"password", "secret"}});
    const HttpCredentials credentials{"admin", "secret"};

    EXPECT_EQ(Send({.url = camera.Url("/moved"), .credentials = credentials}).iStatus, 200);
    EXPECT_EQ(Send({.url = camera.Url("/away"), .credentials = credentials}).iStatus, 401);
    // A header set by the caller is dropped on the way to another host as well, whatever its
    // letter case.
    EXPECT_EQ(Send({.url = camera.Url("/away"), .headers = {{"authorization", "Basic eDp5"}}}).iStatus, 401);
    // A 307 asks for the same method and body again; the body may hold a password, so the redirect
    // is handed back instead.
    EXPECT_EQ(Send({.url = camera.Url("/soap"), .method = "POST", .body = "<Password/>"}).iStatus, 307);
    EXPECT_EQ(Send({.url = camera.Url("/file")}).iStatus, 302);
    // The chase round the circle ends, and the caller gets the last redirect as its answer.
    EXPECT_EQ(Send({.url = camera.Url("/circle")}).iStatus, 302);

    // A redirect on the host keeps the user's choice of HTTPS: Basic is still not sent in the clear.
    const HttpCredentials secure{"admin", "secret", true};
    EXPECT_EQ(FailureOf(Http::SendAsync({.url = camera.Url("/moved"), .credentials = secure})), ErrorKind::Denied);
    EXPECT_EQ(camera.Requests().back().sTarget, "/picture");
    EXPECT_EQ(camera.Requests().back().Header("Authorization"), "");

    // Two requests, both from /away; the POST to /soap never arrived.
    ASSERT_EQ(other.Requests().size(), 2U);
    for (const auto& request : other.Requests()) EXPECT_EQ(request.Header("Authorization"), "");
}

TEST(Http, ABodyFollowsARedirectOnlyToItsOwnService) {
    // Another port of the host is another service, as a second camera behind the same address is.
    WebServer camera;
    // Same host, different port.
    WebServer neighbour;
    camera.Route("/onvif/device_service", {{"status", 307}, {"headers", {{"Location", "/onvif/device"}}}});
    camera.Route("/onvif/media",
                 {{"status", 308}, {"headers", {{"Location", neighbour.Url("/x").toString().toStdString()}}}});
    const auto post = [](const QUrl& url) { return Send({.url = url, .method = "POST", .body = "<Password/>"}); };

    // The new path has no route, so the 404 proves that the POST followed the redirect.
    EXPECT_EQ(post(camera.Url("/onvif/device_service")).iStatus, 404);
    ASSERT_EQ(camera.Requests().size(), 2U);
    EXPECT_EQ(camera.Requests().back().sTarget, "/onvif/device");
    // The 308 itself comes back, and the neighbour hears nothing of the body.
    EXPECT_EQ(post(camera.Url("/onvif/media")).iStatus, 308);
    EXPECT_TRUE(neighbour.Requests().empty());
}

TEST(Http, ChecksTheCertificateAndNeverLeavesTls) {
    WebServer server(nlohmann::json{{"tls", true}});
    server.Route("/", {{"body", std::string(1000, 'x')}, {"repeat", 3000}});
    server.Route("/down", {{"status", 302}, {"headers", {{"Location", "http://127.0.0.1:1/"}}}});
    EXPECT_EQ(FailureOf(Http::SendAsync({.url = server.Url()})), ErrorKind::Tls);
    // The failure comes during the handshake, before any request is written.
    EXPECT_TRUE(server.Requests().empty());

    server.TrustCertificate();
    // 3000 times 1000 bytes, so the body spans many TLS records and none may be lost.
    EXPECT_EQ(Send({.url = server.Url()}).body.size(), 3'000'000);
    // Nothing answers at the plain target, so following the redirect would end in a failure and
    // not in a 302.
    EXPECT_EQ(Send({.url = server.Url("/down")}).iStatus, 302);
}

TEST(Http, AStreamHoldsTheServerBackAndLosesNothing) {
    constexpr qint64 kTotal = 64'000'000;
    WebServer server;
    server.Route("/", {{"body", std::string(64'000, 'x')}, {"repeat", 1000}, {"chunked", true}});
    // The stream is there once the head has come; the body is still unread.
    const auto stream = Await(Http::OpenAsync({.url = server.Url()}));
    RunFor(500ms);
    // With nobody reading, only the buffers on the way may fill; had the client read on by itself,
    // far more would have been sent.
    EXPECT_LT(server.BytesSent(), kTotal / 2);

    // The stream is a parameter, not a capture, so the coroutine's own frame keeps it alive. An
    // empty read marks the end of the body.
    const auto countAsync = [](std::shared_ptr<HttpBodyStream> body) -> Task<qint64> {
        qint64 iCount = 0;
        while (const auto iRead = (co_await body->ReadAsync()).size()) iCount += iRead;
        co_return iCount;
    };
    EXPECT_EQ(Await(countAsync(stream)), kTotal);
}

TEST(Http, ManyStreamsToOneHostRunAtOnceAndEachCanBeEnded) {
    WebServer server;
    server.Route("/", {{"body", "frame"}, {"then_stall", true}});
    const CancelToken cancel;
    std::vector<std::shared_ptr<HttpBodyStream>> streams;
    for (int i = 0; i < 16; ++i) {
        // Only the first stream gets a short read timeout, so that it alone runs out of time
        // below.
        streams.push_back(
            Await(Http::OpenAsync({.url = server.Url(), .readTimeout = i == 0 ? 500ms : kPatience, .cancel = cancel})));
        if (i > 0) EXPECT_EQ(Await(streams.back()->ReadFullyAsync(5)), "frame");
    }
    // The server sends 5 bytes and then stalls, so the sixth never comes.
    EXPECT_EQ(FailureOf(streams[0]->ReadFullyAsync(6)), ErrorKind::TimedOut);

    // Both reads are under way before anything ends them: closing must end the first, the token
    // the second.
    auto closed = streams[1]->ReadAsync();
    auto cancelled = streams[2]->ReadAsync();
    streams[1]->Close();
    // Dropping the handles must not disturb the reads still pending; the one on the third stream
    // goes on until the token is cancelled.
    streams.clear();
    EXPECT_EQ(FailureOf(std::move(closed)), ErrorKind::Cancelled);
    cancel.Cancel();
    EXPECT_EQ(FailureOf(std::move(cancelled)), ErrorKind::Cancelled);
    // Every connection must go, also those of the streams that were never closed by hand.
    EXPECT_TRUE(WaitFor([&] { return server.OpenConnections() == 0; }));
}

TEST(Http, WorksOnAnotherThread) {
    WebServer server;
    server.Route(
        "/",
        {{"raw",
          "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n\r\né"}});
    QString sText;
    // The URL is taken on this thread, and the text is read only after the wait, so the two
    // threads never share them at once.
    const std::unique_ptr<QThread> thread(
        QThread::create([&, url = server.Url()] { sText = Send({.url = url}).Text(); }));
    thread->start();
    thread->wait();
    EXPECT_EQ(sText, "é");
}

}  // namespace
