/*
 * Drives an RTSPSession without a network: the tests hand it a camera's answers through
 * ProcessRTSPResponse and read the requests it writes from `sent`, which the fixture fills as the
 * session's listener. Answers are matched to requests by CSeq, so the numbers passed to Answer and
 * Describe have to follow the dialogue: for a lone video DESCRIBE is 0, SETUP 1 and PLAY 2, and a
 * request repeated after a challenge shifts the later ones by one. The log-in tests also lean on
 * LogInRefusals, whose counts live outside the fixture, so they clear it before they start. The
 * last two tests exercise the log alone.
 */
#include "streaming/rtsp/RTSPSession.h"

#include <gmock/gmock.h>
#include <QRegularExpression>

#include "core/Log.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/rtsp/DecoderLog.h"
#include "streaming/rtsp/RTSPAuthenticator.h"
#include "streaming/rtsp/RTSPResponse.h"
#include "support/ExpectedReports.h"
#include "support/Refusals.h"
#include "support/Wait.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const QString kJPEG = "m=video 0 RTP/AVP 26\r\na=control:v\r\n";
const QString kG711 = "m=audio 0 RTP/AVP 0\r\na=control:a\r\n";

// The fixture is itself the listener that its session reports to, so whatever the session does
// ends up in the fields below. A test that builds a second session passes `*this` as well, and
// that session's requests land in the same `sent`.
struct RTSPSessionTest : testing::Test, RTSPSession::Listener {
    // The reason phrase is always "X", which is why the expected refusals read "454 X" or "404 X".
    // Headers are given without a final line break, since the blank line that ends the head is
    // added here.
    void Answer(int iStatus, int iCSeq, const QString& sHeaders = {}, const QString& sBody = {}) {
        const auto sHead = QString("RTSP/1.0 %1 X\r\nCSeq: %2\r\n").arg(iStatus).arg(iCSeq) + sHeaders + "\r\n\r\n";
        session.ProcessRTSPResponse({.iStatus = iStatus, .sHead = sHead, .sBody = sBody});
    }
    void Describe(const QString& sBody, int iCSeq = 0) { Answer(200, iCSeq, "Content-Type: application/sdp", sBody); }
    // Leaves the session with PLAY sent as CSeq 2 and not yet answered. With no sound to set up,
    // PLAY follows the answer to SETUP at once, so callers need not wait for it.
    void Establish(const QString& sSession) {
        session.Start();
        Describe(kJPEG);
        Answer(200, 1, "Transport: RTP/AVP/TCP;interleaved=0-1\r\nSession: " + sSession);
    }

    bool Write(const QByteArray& request) override {
        sent.push_back(request.toStdString());
        return true;
    }
    void WriteGetLeg(const QByteArray& request) override { Write(request); }
    // Gives each packet type a port of its own, so that a Transport header shows which types were
    // asked for: the video pair comes out as 5000-5001.
    QString LocalPort(PackeType pt) const override { return QString::number(5000 + static_cast<int>(pt)); }
    void OnDescribed(const MediaDescription&) override {}
    void OnChannel(PackeType pt, int iChannel) override { channels[pt] = iChannel; }
    void OnSource(const QString&) override {}
    // Shares its counter with OnChallengedOverHTTP, so iRestarts alone does not tell which of the
    // two was called.
    void OnRestartNeeded() override { ++iRestarts; }
    void OnChallengedOverHTTP() override { ++iRestarts; }
    void OnAuthenticationFailed() override { bRefused = true; }
    void OnNoAnswer() override { bNoAnswer = true; }
    void OnRefused(const QString& sReason) override { refusals << sReason; }

    std::vector<std::string> sent;
    std::map<PackeType, int> channels;
    int iRestarts = 0;
    bool bRefused = false;
    bool bNoAnswer = false;
    QStringList refusals;
    QString sStatus;

    // These four are built in the order they are declared and the later ones take the earlier
    // ones, so the order matters. Tests change `options` after construction, and the session acts
    // on the new values.
    RTSPOptions options{.StreamingUri = QUrl("rtsp://cam/cam1"), .sUserName = "admin", .sPassword = "secret"};
    DecoderLog log{std::make_shared<DebugLogger>("test"), [this](const QString& s) { sStatus = s; }};
    RTSPAuthenticator authenticator{options, log};
    RTSPSession session{options, authenticator, log, *this};
};

TEST_F(RTSPSessionTest, SpeaksTheWholeDialogue) {
    session.Start();
    // The DESCRIBE went out with CSeq 0 but is answered with 7, and the SETUP that follows carries
    // 8: the numbering goes on from the answer. The words "Public", "Unauthorized" and "401" stand
    // in the body, where they must not be taken for a header or a status.
    Describe("s=Public Unauthorized 401 \r\n" + kJPEG + kG711, 7);
    // The camera may choose other channels than those offered: 0-1 was asked for and 4-5 is given,
    // so video RTCP is expected on 5. The ";timeout=60" is no part of the session's name, and
    // later requests send back just "1234".
    Answer(200, 8, "Transport: RTP/AVP/TCP;unicast;interleaved=4-5\r\nSession: 1234;timeout=60");
    // A second Session value does not replace the first: PLAY and TEARDOWN still carry 1234. Sound
    // gets the first channel of 6-7 for its RTP.
    Answer(200, 9, "Transport: RTP/AVP/TCP;interleaved=6-7;ssrc=1\r\nSession: other");
    EXPECT_EQ(sent.size(), 3u) << "PLAY comes a moment later";
    ASSERT_TRUE(WaitFor([&] { return sent.size() == 4; }));
    Answer(200, 10);
    EXPECT_EQ(sStatus, "Media streaming has started.");
    session.Teardown();
    // The second call must send nothing; the list below ends with a single TEARDOWN.
    session.Teardown();

    const std::string sEnd = "\r\nUser-Agent:TRV\r\n\r\n";
    const std::string sTransport = "\r\nTransport: RTP/AVP/TCP;unicast;interleaved=";
    EXPECT_THAT(
        sent,
        testing::ElementsAre(
            "DESCRIBE rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 0\r\nAccept: application/sdp\r\nBandwidth: 512000" + sEnd,
            "SETUP rtsp://cam/cam1/v RTSP/1.0\r\nCSeq: 8" + sTransport + "0-1\r\nBlocksize:3000" + sEnd,
            "SETUP rtsp://cam/cam1/a RTSP/1.0\r\nCSeq: 9" + sTransport + "2-3\r\nBlocksize:3000\r\nSession: 1234" +
                sEnd,
            "PLAY rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 10\r\nRange: npt=0.000000-\r\nx-prebuffer: maxtime=2.000000\r\n"
            "Session: 1234" +
                sEnd,
            "TEARDOWN rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 11\r\nSession: 1234" + sEnd));
    EXPECT_EQ(channels.at(PackeType::VideoRTPCP), 5);
    EXPECT_EQ(channels.at(PackeType::AudioRTP), 6);
}

// A body that starts with "v=0", even after a space, counts as a description whether the
// Content-Type is absent, wrong or right. Without that start and without a Content-Type it is not
// taken for one, and no SETUP follows.
TEST_F(RTSPSessionTest, TakesABodyThatBeginsAsADescriptionForOne) {
    for (const QString sHeaders : {"", "Content-Type: text/plain", "Content-Type: application/sdp"}) {
        sent.clear();
        session.Start();
        Answer(200, 0, sHeaders, " v=0\r\n" + kJPEG);
        ASSERT_EQ(sent.size(), 2u) << sHeaders.toStdString();
        EXPECT_THAT(sent.back(), StartsWith("SETUP rtsp://cam/cam1/v "));
    }
    Answer(200, 0, {}, "s=no version\r\n" + kJPEG);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(RTSPSessionTest, EndsWithTheReasonWhenVideoIsRefused) {
    Establish("1");
    // CSeq 2 is the PLAY and CSeq 1 the SETUP before it. The reason names the request that the
    // number belongs to, not the latest one sent.
    Answer(454, 2, {}, {});
    Answer(404, 1);
    EXPECT_THAT(refusals, testing::ElementsAre("The device refused PLAY: 454 X", "The device refused SETUP: 404 X"));

    refusals.clear();
    sent.clear();
    session.Start();
    Describe(kJPEG + kG711, 7);
    Answer(200, 8, "Transport: RTP/AVP/TCP;interleaved=0-1\r\nSession: 2");
    // CSeq 9 is the sound's SETUP. Its refusal changes the status but ends nothing, because the
    // video was accepted as CSeq 8; PLAY still goes as the fourth request.
    Answer(461, 9);
    EXPECT_EQ(sStatus, "The device refused SETUP: 461 X. The stream goes on without sound.");
    ASSERT_TRUE(WaitFor([&] { return sent.size() == 4; }));
    EXPECT_THAT(sent.back(), StartsWith("PLAY "));
    // PLAY went out as CSeq 10, so refusals numbered 0 and 3 answer neither it nor a SETUP, and no
    // reason is reported.
    Answer(404, 0);
    Answer(500, 3);
    EXPECT_THAT(refusals, testing::IsEmpty());
}

TEST_F(RTSPSessionTest, TakesAnErrorAnswerWithoutACSeqForTheOneRequestAwaitingAnAnswer) {
    // Builds a head without a CSeq. The status is the second word of the line: "RTSP/1.0 454
    // Session Not Found" gives 454.
    const auto answer = [&](const QString& sStatusLine) {
        const int iStatus = sStatusLine.section(' ', 1, 1).toInt();
        session.ProcessRTSPResponse({.iStatus = iStatus, .sHead = sStatusLine + "\r\n\r\n"});
    };
    // With more than one request on its way, nobody can tell whose it is.
    Establish("1");
    // KeepAlive is told the time, so a test can jump ahead instead of waiting. PLAY (2) is still
    // unanswered here, and OPTIONS (3) becomes the second request under way.
    session.KeepAlive(std::chrono::steady_clock::now() + 1h);
    ASSERT_THAT(sent.back(), StartsWith("OPTIONS "));
    answer("RTSP/1.0 454 Session Not Found");
    EXPECT_THAT(refusals, testing::IsEmpty());
    // Settles PLAY, which leaves the OPTIONS as the one request that the next numberless answer
    // can belong to.
    Answer(200, 2);
    answer("RTSP/1.0 500 Internal Server Error");
    EXPECT_THAT(refusals, testing::IsEmpty()) << "a keep-alive's refusal ends nothing";

    session.Start();
    answer("RTSP/1.0 404 Not Found");
    EXPECT_THAT(refusals, testing::ElementsAre("The device refused DESCRIBE: 404 Not Found"));
}

TEST_F(RTSPSessionTest, EndsWithTheDescriptionsReasonWhenItLeavesNothingToSetUp) {
    // In the second and third case the sound could be set up, yet without a usable video nothing
    // is: `sent` holds just the DESCRIBE. Payload type 96 is dynamic and means nothing without
    // a=rtpmap, whereas 26 is known by itself and fails for want of a control address beside
    // another stream.
    const std::pair<QString, QString> cases[] = {
        {"m=video 0 RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\na=control:v\r\n",
         "The video encoding VP8 is not supported.  Please configure your device to use either H.264 or JPEG video "
         "encoding."},
        {"m=video 0 RTP/AVP 96\r\n" + kG711, "The video description lacks video RTP payload format."},
        {"m=video 0 RTP/AVP 26\r\n" + kG711, "The video description lacks a control address (a=control)."},
    };
    for (const auto& [sBody, sReason] : cases) {
        sent.clear();
        refusals.clear();
        session.Start();
        Describe(sBody);
        EXPECT_EQ(sent.size(), 1u) << sReason.toStdString();
        EXPECT_THAT(refusals, testing::ElementsAre(sReason));
    }

    // A lone stream needs no address of its own.
    sent.clear();
    refusals.clear();
    session.Start();
    Describe("m=video 0 RTP/AVP 26\r\n");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_THAT(sent.back(), StartsWith("SETUP rtsp://cam/cam1 RTSP/1.0\r\n"));
    EXPECT_THAT(refusals, testing::IsEmpty());
}

TEST_F(RTSPSessionTest, OffersItsPortsOverUDPAndIgnoresAStrayAnswer) {
    options.transportProtocol = TransportProtocol::UDP;
    session.Start();
    Describe(kJPEG);
    // Over UDP no Blocksize is sent: User-Agent comes straight after the Transport line.
    EXPECT_THAT(sent.back(), HasSubstr("Transport: RTP/AVP;unicast;client_port=5000-5001\r\nUser-Agent"));
    // The SETUP has CSeq 1, so an answer numbered 5 sets up nothing. No session exists then, and
    // Teardown has none to end: DESCRIBE and SETUP remain the two requests sent.
    Answer(200, 5, "Transport: RTP/AVP;server_port=6000-6001\r\nSession: 1");
    EXPECT_TRUE(sStatus.contains("CSeq of SETUP response does not have a corresponding value."));
    session.Teardown();
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(RTSPSessionTest, KeepsTheSessionAliveWithoutFlooding) {
    Establish("1;timeout=4");
    const auto start = std::chrono::steady_clock::now();
    sent.clear();
    // Half of the 4 s timeout is 2 s, which 2001 ms has just passed, so this call sends OPTIONS.
    // The next comes 1999 ms after it, too early for another. `start` is taken after the session
    // was established, so the first gap cannot turn out shorter than intended.
    session.KeepAlive(start + 2001ms);
    session.KeepAlive(start + 4s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0], StartsWith("OPTIONS rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 3\r\nSession: 1\r\n"));

    // A list without GET_PARAMETER brings no request, nor does one that names it alone. Once it is
    // listed with DESCRIBE, GET_PARAMETER goes out on the answer itself, with no further call of
    // KeepAlive.
    Answer(200, 3, "Public: DESCRIBE, PLAY");
    Answer(200, 3, "Public: GET_PARAMETER");
    EXPECT_EQ(sent.size(), 1u);
    Answer(200, 3, "Public: DESCRIBE, GET_PARAMETER");
    EXPECT_THAT(sent.back(), StartsWith("GET_PARAMETER "));
}

TEST_F(RTSPSessionTest, PrefersAnAnswerableDigestToBasic) {
    // In turn: scheme names inside a quoted realm are not schemes; a Digest in a second header
    // beats the Basic before it, as does one later in the same header; SHA-256 beats MD5 although
    // it comes second; a Digest without a realm can still be answered; and a Digest that offers
    // just qop "auth-int" is passed over for Basic, whose name may be in lower case.
    const std::pair<QString, std::string> cases[] = {
        {R"(Digest realm="a basic, Basic cam", nonce="n", qop="auth")", R"(qop="auth", nc=00000001)"},
        {"Basic realm=\"r\"\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"second\"", R"(nonce="second")"},
        {R"(Basic realm="r", Digest realm="d", nonce="n")", R"(Digest username="admin", realm="d")"},
        {R"(Digest nonce="md5", algorithm=MD5, Digest nonce="sha", algorithm=SHA-256)", R"(nonce="sha")"},
        {R"(Basic realm="r", Digest nonce="sha", algorithm=SHA-256)", "algorithm=SHA-256\r\n"},
        {R"(Digest realm="r", nonce="n", qop="auth-int", basic realm="r")",
         "Authorization: Basic YWRtaW46c2VjcmV0\r\n"},
    };
    session.Start();
    for (const auto& [sChallenge, sExpected] : cases) {
        LogInRefusals::ForgetAll();  // each answer is refused, and four would hold the next back
        Answer(401, 0, "WWW-Authenticate: " + sChallenge);
        EXPECT_THAT(sent.back(), HasSubstr(sExpected));
        EXPECT_THAT(sent.back(), HasSubstr("Accept-Language: en-US"));
    }
}

TEST_F(RTSPSessionTest, NamesInEachDigestTheAddressOfItsOwnRequest) {
    options.sVideoStreamPath = "/cam1?profile=2";
    const QString sChallenge = "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\", qop=\"auth\"\r\n\r\n";
    // The challenge on the HTTP side comes first and writes no request, so the first entry in
    // `sent` is the DESCRIBE of Start.
    session.ProcessRTSPResponse({.bHTTP = true, .iStatus = 401, .sHead = "HTTP/1.0 401 X\r\n" + sChallenge});
    session.Start();
    // Trimmed because Answer adds the line breaks that end the head.
    Answer(401, 0, sChallenge.trimmed());
    Describe(kJPEG + kG711, 1);
    Answer(200, 2, "Transport: RTP/AVP/TCP;interleaved=0-1\r\nSession: 1");
    // The sound's SETUP is left unanswered and PLAY follows all the same: two DESCRIBEs, two
    // SETUPs and PLAY make five.
    ASSERT_TRUE(WaitFor([&] { return sent.size() == 5; }));
    session.Teardown();
    session.OpenTunnel();
    // OpenTunnel writes the GET through the listener, but the POST is only returned, so the test
    // appends it by hand.
    sent.push_back(session.GetHTTPPostRequest().toStdString());

    // Captures the method, the address in the request line and the uri of the Digest. The dot has
    // to match line breaks too, as the Authorization header stands some lines below the request
    // line.
    static const QRegularExpression parts(R"re(^(\S+) (\S+) .*\r\nAuthorization: Digest .*uri="([^"]*)")re",
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList methods;
    // The first request is skipped: it is the DESCRIBE sent before the RTSP challenge. For the GET
    // and POST the address is the path with its query, not an rtsp URL.
    for (const auto& sRequest : std::span(sent).subspan(1)) {
        const auto match = parts.match(QString::fromStdString(sRequest));
        ASSERT_TRUE(match.hasMatch()) << sRequest;
        EXPECT_EQ(match.captured(3), match.captured(2));
        methods << match.captured(1);
    }
    EXPECT_EQ(methods.join(' '), "DESCRIBE SETUP SETUP PLAY TEARDOWN GET POST");
    EXPECT_THAT(sent.back(), HasSubstr(R"(realm="r", nonce="n", uri="/cam1?profile=2")"));
}

TEST_F(RTSPSessionTest, RepeatsNoRequestButDescribeAfterAChallenge) {
    Establish("1");
    // Establish met no challenge, so PLAY went without credentials and none have been refused. The
    // challenge is kept all the same, and TEARDOWN answers it.
    for (int i = 0; i < 5; ++i) Answer(401, 2, "WWW-Authenticate: Basic realm=\"r\"");
    EXPECT_THAT(sent.back(), StartsWith("PLAY "));
    EXPECT_FALSE(bRefused);
    session.Teardown();
    EXPECT_THAT(sent.back(), HasSubstr("Authorization: Basic "));
}

TEST_F(RTSPSessionTest, TellsARenewedNonceFromARefusal) {
    // The session was set up on the nonce "a", which the camera took with DESCRIBE; then it answers a keep-alive with
    // 401 and a nonce of its choice, calling it stale or not.
    struct Case {
        const char* sName;
        QString sNonce;  // that the 401 brings
        bool bAgain;     // the keep-alive goes again, and nothing counts
    };
    // The value of the nonce decides, not the stale flag: a changed one means renewal, the same
    // one a refusal even with stale=true. The quotes are part of the strings so that a case can
    // add a further parameter after the nonce.
    const Case cases[] = {
        {"Renewed", R"("b")", true},
        {"RenewedAndStale", R"("b", stale=true)", true},
        {"Kept", R"("a")", false},
        {"KeptAndStale", R"("a", stale=true)", false},
    };
    const auto login = LogInRefusals::LogInOf(options.StreamingUri, "admin", "secret");
    const auto challenge = [](const QString& sNonce) {
        return "WWW-Authenticate: Digest realm=\"r\", nonce=" + sNonce + ", qop=\"auth\"";
    };
    for (const auto& [sName, sNonce, bAgain] : cases) {
        SCOPED_TRACE(sName);
        LogInRefusals::ForgetAll();
        sent.clear();
        // A new authenticator for each case, since one that had already answered a challenge would
        // start the next case with the old nonce.
        RTSPAuthenticator fresh{options, log};
        RTSPSession another{options, fresh, log, *this};
        const auto answer = [&](int iStatus, int iCSeq, const QString& sHeaders = {}, const QString& sBody = {}) {
            const auto sHead = QString("RTSP/1.0 %1 X\r\nCSeq: %2\r\n").arg(iStatus).arg(iCSeq) + sHeaders + "\r\n\r\n";
            another.ProcessRTSPResponse({.iStatus = iStatus, .sHead = sHead, .sBody = sBody});
        };
        another.Start();
        answer(401, 0, challenge(R"("a")"));
        answer(200, 1, "Content-Type: application/sdp", kJPEG);
        answer(200, 2, "Transport: RTP/AVP/TCP;interleaved=0-1\r\nSession: 1;timeout=4");
        answer(200, 3);
        // The challenged DESCRIBE took numbers 0 and 1, SETUP 2 and PLAY 3, so this OPTIONS is
        // CSeq 4. Ten seconds is well past the timeout of 4.
        another.KeepAlive(std::chrono::steady_clock::now() + 10s);
        ASSERT_THAT(sent.back(), StartsWith("OPTIONS "));
        const auto iSent = sent.size();

        answer(401, 4, challenge(sNonce));
        if (!bAgain) {
            EXPECT_EQ(sent.size(), iSent) << "a refusal is not answered by sending the same again";
            // A refused request of the session counts nothing by itself: the next log-in settles it.
            EXPECT_EQ(RefusalsOf(login.account), 0);
            EXPECT_EQ(LogInRefusals::TurnOf(login), LogInRefusals::Turn::Go);
            continue;
        }
        EXPECT_EQ(RefusalsOf(login.account), 0);
        ASSERT_EQ(sent.size(), iSent + 1);
        EXPECT_THAT(sent.back(), StartsWith("OPTIONS rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 5\r\nSession: 1\r\n"));
        EXPECT_THAT(sent.back(), HasSubstr(R"(nonce="b")"));
        // A camera with one nonce for all its clients may renew "b" as the keep-alive comes with it, since others
        // have held it for a while: it goes again with "c". A third newer nonce in a row is a refusal, and they do
        // not go again.
        answer(401, 5, challenge(R"("c")"));
        EXPECT_EQ(RefusalsOf(login.account), 0);
        ASSERT_EQ(sent.size(), iSent + 2);
        EXPECT_THAT(sent.back(), testing::AllOf(StartsWith("OPTIONS rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 6\r\n"),
                                                HasSubstr(R"(nonce="c")")));
        answer(401, 6, challenge(R"("d")"));
        EXPECT_EQ(RefusalsOf(login.account), 1);
        EXPECT_EQ(sent.size(), iSent + 2);
    }
}

TEST_F(RTSPSessionTest, ALogInMetWithANonceRenewedMeanwhileCountsNothingAndGoesAgainOnce) {
    // A camera with one nonce for all its clients renews it when any of them asks: the DESCRIBE that answers the
    // nonce "a" meets 401 with "b", though the password is right. Another view has the service's acceptance, which a
    // refusal counted here would end, turning the account as a changed password does.
    LogInRefusals::ForgetAll();
    const auto login = LogInRefusals::LogInOf(options.StreamingUri, "admin", "secret");
    // Plays the part of the other view whose log-in was accepted.
    LogInRefusals::Attempt::Begin(login).Accepted();
    const QString sChallenge = "WWW-Authenticate: Digest realm=\"r\", nonce=";
    session.Start();
    Answer(401, 0, sChallenge + R"("a")");
    Answer(401, 1, sChallenge + R"("b")");
    // The three are the DESCRIBE without credentials, the one on "a" and the one on "b".
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_THAT(sent.back(), testing::AllOf(StartsWith("DESCRIBE "), HasSubstr(R"(nonce="b")")));
    EXPECT_EQ(RefusalsOf(login.account), 0);
    EXPECT_TRUE(LogInRefusals::IsAccepted(login));
    EXPECT_FALSE(bRefused);

    // Met with a newer nonce again, the credentials were judged: they are refused, and go no more.
    Answer(401, 2, sChallenge + R"("c")");
    EXPECT_TRUE(bRefused);
    EXPECT_EQ(RefusalsOf(login.account), 1);
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(RTSPSessionTest, SendsNoMoreWithCredentialsOnceTheyWereRefused) {
    // The account has turned (another view's camera refused it) as this session plays on the nonce "a", so its
    // keep-alive goes as a log-in; then the user refreshes a view, which forgets the refusals, and the next keep-alive
    // goes as one of the session. The camera refuses the first on "a", and answers the second with a nonce renewed
    // meanwhile.
    LogInRefusals::ForgetAll();
    const auto login = LogInRefusals::LogInOf(options.StreamingUri, "admin", "secret");
    const QString sChallenge = "WWW-Authenticate: Digest realm=\"r\", nonce=";
    session.Start();
    Answer(401, 0, sChallenge + R"("a")");
    Describe(kJPEG, 1);
    Answer(200, 2, "Transport: RTP/AVP/TCP;interleaved=0-1\r\nSession: 1;timeout=4");
    Answer(200, 3);
    // Plays the part of the other view whose camera refused the account. It has to come before the
    // first KeepAlive, and Forget between the two calls, so that the first goes as a log-in and
    // the second does not.
    LogInRefusals::Attempt::Begin(login).Refused();
    const auto start = std::chrono::steady_clock::now();
    session.KeepAlive(start + 10s);
    LogInRefusals::Forget(login.account);
    session.KeepAlive(start + 20s);
    // Two DESCRIBEs, SETUP, PLAY and two OPTIONS, numbered 0 to 5. Neither keep-alive has been
    // answered yet.
    ASSERT_EQ(sent.size(), 6u);
    ASSERT_THAT(sent.back(), StartsWith("OPTIONS rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 5\r\n"));

    Answer(401, 4, sChallenge + R"("a")");
    EXPECT_TRUE(bRefused);
    // A new nonce would otherwise send the keep-alive again; after the refusal just before, it
    // must not.
    Answer(401, 5, sChallenge + R"("b")");
    session.KeepAlive(start + 30s);
    EXPECT_EQ(sent.size(), 6u) << "nothing goes again with the refused credentials";
    // The camera's session still has to be ended, so TEARDOWN goes, but without the refused
    // credentials.
    session.Teardown();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_THAT(sent.back(), testing::AllOf(StartsWith("TEARDOWN "), Not(HasSubstr("Authorization:"))));
}

TEST_F(RTSPSessionTest, ASettlingDescribeMetWithARenewedNonceGoesAgainOnIt) {
    // The camera refuses the sound's SETUP on the nonce "a" that it took, and a DESCRIBE alone settles whether it
    // refused the track or the password; meanwhile another client of its one nonce has renewed it, so the DESCRIBE
    // meets 401 with "b". It goes again with "b", and once taken the picture plays without the sound.
    LogInRefusals::ForgetAll();
    const QString sChallenge = "WWW-Authenticate: Digest realm=\"r\", nonce=";
    session.Start();
    Answer(401, 0, sChallenge + R"("a")");
    Describe(kJPEG + kG711, 1);
    Answer(200, 2, "Transport: RTP/AVP/TCP;interleaved=0-1\r\nSession: 1");
    ASSERT_THAT(sent.back(), StartsWith("SETUP rtsp://cam/cam1/a RTSP/1.0\r\nCSeq: 3\r\n"));
    // The nonce has not changed, so this is no renewal, and the session asks with a DESCRIBE
    // instead of repeating the SETUP.
    Answer(401, 3, sChallenge + R"("a")");
    ASSERT_THAT(sent.back(), StartsWith("DESCRIBE rtsp://cam/cam1 RTSP/1.0\r\nCSeq: 4\r\n"));
    Answer(401, 4, sChallenge + R"("b")");
    ASSERT_THAT(sent.back(),
                testing::AllOf(StartsWith("DESCRIBE rtsp://cam/cam1 RTSP/1.0\r\nCSeq: "), HasSubstr(R"(nonce="b")")));
    // Takes the number from the request itself, so the test does not depend on how the repeated
    // DESCRIBE is numbered. The 6 is the length of "CSeq: ", and stoi stops at the line break.
    const int iSettling = std::stoi(sent.back().substr(sent.back().find("CSeq: ") + 6));
    Describe(kJPEG + kG711, iSettling);
    ASSERT_TRUE(WaitFor([&] { return sent.back().starts_with("PLAY "); }));
    EXPECT_THAT(sent.back(), HasSubstr(R"(nonce="b")"));
    EXPECT_FALSE(bRefused);
    EXPECT_EQ(RefusalsOf(LogInRefusals::LogInOf(options.StreamingUri, "admin", "secret").account), 0);
}

TEST_F(RTSPSessionTest, SetsUpAgainOnARenewedNonce) {
    // The nonce that DESCRIBE was taken with runs out before the SETUP: the SETUP goes again, and its answer counts.
    LogInRefusals::ForgetAll();
    const QString sChallenge = "WWW-Authenticate: Digest realm=\"r\", nonce=";
    session.Start();
    Answer(401, 0, sChallenge + R"("a")");
    Describe(kJPEG, 1);
    Answer(401, 2, sChallenge + R"("b")");
    ASSERT_THAT(sent.back(), StartsWith("SETUP rtsp://cam/cam1/v RTSP/1.0\r\nCSeq: 3\r\n"));
    Answer(200, 3, "Transport: RTP/AVP/TCP;interleaved=0-1\r\nSession: 1");
    EXPECT_THAT(sent.back(), StartsWith("PLAY "));
    EXPECT_THAT(sent.back(), HasSubstr(R"(nonce="b")"));
    EXPECT_EQ(RefusalsOf(LogInRefusals::LogInOf(options.StreamingUri, "admin", "secret").account), 0);
}

TEST_F(RTSPSessionTest, EndsWithoutARefusalWhenNoRequestCouldAnswerTheChallenge) {
    // No user name, or no scheme that can be answered: every further request would meet the same 401.
    const ExpectedReports unknown{{"Unknown authentication request."}};
    const std::pair<QString, QString> cases[] = {{"", "Digest realm=\"r\", nonce=\"n\""},
                                                 {"admin", "Bearer realm=\"r\""}};
    for (const auto& [sUserName, sChallenge] : cases) {
        sent.clear();
        refusals.clear();
        options.sUserName = sUserName;
        // Built after the user name is set, and anew for each case, so the first case's challenge
        // does not reach the second.
        RTSPAuthenticator fresh{options, log};
        RTSPSession another{options, fresh, log, *this};
        another.Start();
        another.ProcessRTSPResponse(
            {.iStatus = 401, .sHead = "RTSP/1.0 401 X\r\nCSeq: 0\r\nWWW-Authenticate: " + sChallenge + "\r\n\r\n"});
        EXPECT_EQ(sent.size(), 1u) << sChallenge.toStdString();
        EXPECT_EQ(refusals.size(), 1) << sChallenge.toStdString();
        EXPECT_FALSE(bRefused) << "the credentials were never sent";
    }
}

TEST_F(RTSPSessionTest, RepeatsDescribeOnceForAnUnsupportedOption) {
    session.Start();
    // The first 551 brings the DESCRIBE again as CSeq 1; the second, which answers that one,
    // brings nothing, or a camera that keeps refusing would be asked forever.
    Answer(551, 0);
    Answer(551, 1);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(RTSPSessionTest, HidesAHostNameThatTheCameraRefuses) {
    session.Start();
    Answer(400, 0);
    // A second 400 asks for no second restart. After the restart the host "cam" is replaced in the
    // request's address, while the path stays.
    Answer(400, 0);
    EXPECT_EQ(iRestarts, 1);
    session.Start();
    EXPECT_THAT(sent.back(), StartsWith("DESCRIBE rtsp://123.123.123.123/cam1 "));
}

TEST_F(RTSPSessionTest, WarnsOfMPEG4InEveryStatus) {
    // Unlike VP8, this encoding does not end the session: the warning is put before the ordinary
    // status and the setup goes on.
    Describe("m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 config=00\r\na=control:v\r\n");
    EXPECT_EQ(sStatus, "Video encoding MP4V-ES is not supported. \r\nRequesting video streaming setup...");
}

TEST_F(RTSPSessionTest, LogsARepeatedExchangeSixTimes) {
    // The nine texts differ in CSeq and Date alone, and so count as one repeated exchange. The
    // loop after it logs 1001 different texts to pass the limit of 1000, whose notice may appear
    // once.
    for (int i = 0; i < 9; ++i) log.LogRTSPCommunication(QString("Again\r\nCSeq: %1\r\nDate: %1 May\r\n\r\n").arg(i));
    EXPECT_EQ(log.Logger()->Text().count("Again"), 6);
    EXPECT_THAT(log.Logger()->Text().toStdString(), Not(HasSubstr("exceeded")));
    for (int i = 0; i <= 1000; ++i) log.LogRTSPCommunication(QString::number(i));
    EXPECT_EQ(log.Logger()->Text().count("Log message count exceeded 1000. "), 1);
}

TEST_F(RTSPSessionTest, CountsNoLongerButLeavesTheLogItsBeginning) {
    log.LogRTSPCommunication("The first exchange");
    for (int i = 0; i < 1000; ++i) log.LogRTSPCommunication(QString::number(i));
    for (int i = 0; i < 3000; ++i) {
        QString sAnswer = "RTSP/1.0 200 OK\r\nServer: ";
        // Writes i in base 26 with the lowest digit first, so that every answer names a different
        // server: 26 gives "ab" and 27 gives "bb". The check for a trailing space lets 0 through
        // once, as "a".
        for (int n = i; n > 0 || sAnswer.endsWith(' '); n /= 26) sAnswer += QChar('a' + n % 26);
        // Some 3000 characters in each of 3000 answers make about nine million, enough to show
        // that the log keeps its first entry however much follows.
        log.LogRTSPCommunication(sAnswer + "\r\n" + QString(3000, 'x'));
    }
    const QString sLog = log.Logger()->Text();
    EXPECT_TRUE(sLog.contains("The first exchange"));
    EXPECT_EQ(sLog.count("Log message count exceeded 1000. "), 1);
}

}  // namespace
