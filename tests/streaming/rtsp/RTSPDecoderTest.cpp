// The decoder against a scripted peer: handshakes that stall, refusals, and what goes over the wire.

#include <gmock/gmock.h>

#include "Viewer.h"
#include "core/Strings.h"
#include "platform/DigestAuthenticationHeader.h"
#include "platform/logins/LogInRefusals.h"
#include "streaming/rtsp/StreamState.h"
#include "support/Refusals.h"
#include "support/ScriptedRtsp.h"
#include "support/Wait.h"

namespace {

using nlohmann::json;
using enum TransportProtocol;

// Ends with the blank line that closes the header, so it has to be the last part of an answer. The
// tests put the status line and further headers in front.
const std::string kDigest = "WWW-Authenticate: Digest realm=\"cam\", nonce=\"n\"\r\n\r\n";
// Two tracks, hence two SETUP requests in each complete handshake.
const std::string kDescription = "m=video 0 RTP/AVP 26\r\na=control:v\r\nm=audio 0 RTP/AVP 0\r\na=control:a\r\n";
// Thirteen bytes in hex: the 12 of an RTP header, whose second byte 1a is payload type 26 as in
// the description, and one of payload. Tests over TCP put 2400000d in front: a dollar sign,
// channel 0 and the length 13.
const std::string kRTPPacket = "801a0001000000000000000100";

// Another iDeclared makes the header promise a length that the body does not have.
std::string Described(std::size_t iDeclared = kDescription.size()) {
    return kOK + "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(iDeclared) + "\r\n\r\n" +
           kDescription;
}

/// A camera that goes through the handshake and sends no media.
json Handshake() {
    // The Transport header carries channels, server ports and a source address at once, so one
    // script serves TCP, HTTP and UDP. Tests change single methods: they put answers in front of
    // the lasting one, replace it or erase it.
    return {
        {"GET", Always("HTTP/1.0 200 OK\r\n\r\n")},
        {"DESCRIBE", Always(Described())},
        {"SETUP", Always(kOK + "Session: 77\r\nTransport: interleaved=0-1;server_port=2-3;source=127.0.0.3\r\n\r\n")},
        {"PLAY", Always(kOK + "\r\n")},
    };
}

TEST(RTSPDecoder, OpensTheTunnelAndKeepsCredentialsOutOfAddresses) {
    auto script = Handshake();
    // Only the first GET gets this answer; the second one finds the accepting answer of the
    // handshake.
    script["GET"].insert(script["GET"].begin(),
                         json::array({"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n"}));
    ScriptedRtsp camera(script);
    // The password contains an escaped at sign and a colon. The first must be unescaped before
    // encoding, and only the first colon separates name and password.
    Viewer viewer(camera.Url("me:p%40ss:word@"), HTTP);
    viewer.decoder.StartDecoding();
    ASSERT_TRUE(viewer.WaitForStatus("Media streaming has started."));

    const QString sBasic = "Authorization: Basic " + QByteArray("me:p@ss:word").toBase64();
    const auto gets = camera.Requests("GET /live?channel=1 HTTP/1.0\r\nx-sessioncookie: ");
    ASSERT_EQ(gets.size(), 2);
    // The first GET ends right after the User-Agent, thus without credentials. They go out only
    // once the camera has asked, and the POST then carries them from the start.
    EXPECT_TRUE(gets[0].endsWith("User-Agent:TRV\r\n\r\n"));
    EXPECT_TRUE(gets[1].contains(sBasic));
    EXPECT_TRUE(camera.Requests("POST /live?channel=1 HTTP/1.0\r\nCSeq: 0\r\n").value(0).contains(sBasic));
    EXPECT_EQ(camera.Requests("DESCRIBE " + camera.Url().toString() + " RTSP/1.0\r\nCSeq: 1\r\n").size(), 1);

    viewer.decoder.LogSummary();
    // Everything the camera received and everything the user or the log can show. The searched
    // text is the part of the password that reads the same escaped and unescaped, so either form
    // would be found.
    const auto sAll = camera.Requests().join("") + viewer.statuses.join("") + viewer.decoder.debugLogger->GetLog();
    EXPECT_FALSE(sAll.contains("ss:word"));
}

TEST(RTSPDecoder, StopsAtTheFirstRefusalEvenIfEachClosesTheConnection) {
    SetTimeScale(0.2);
    const std::pair<TransportProtocol, const char*> cases[] = {{HTTP, "GET"}, {TCP, "DESCRIBE"}};
    for (const auto& [protocol, sMethod] : cases) {
        LogInRefusals::ForgetAll();  // each case is another camera, though on the same host with the same account
        const std::string sLayer = protocol == HTTP ? "HTTP" : "RTSP";
        // Every request is refused and its connection closed, so the answer to the challenge must
        // travel on a new connection.
        ScriptedRtsp camera({{sMethod, Always({sLayer + "/1.0 401 Unauthorized\r\n" + kDigest, {{"close", true}}})}});
        Viewer viewer(camera.Url("me:wrong@"), protocol);
        viewer.decoder.StartDecoding();
        ASSERT_TRUE(viewer.WaitForStatus(QString::fromStdString("Unable to authenticate the user for " + sLayer)));
        // Goes on after the failure so that a further attempt would show up in the count below.
        RunFor(1500ms);
        // The first request, without credentials, and then one on a new connection, answering the challenge that
        // closed the one before, which the camera refuses.
        const auto requests = camera.Requests();
        EXPECT_EQ(requests.size(), 2) << sLayer;
        EXPECT_EQ(requests.filter("\r\nAuthorization: Digest ").size(), 1) << sLayer;
        // What a view needs to know so that it asks no more, and what it tells the user.
        EXPECT_TRUE(viewer.decoder.State().bCredentialsRefused) << sLayer;
        EXPECT_EQ(viewer.decoder.sVideoFailureInformation,
                  XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
        EXPECT_EQ(viewer.statuses.last(), viewer.decoder.sVideoFailureInformation);
    }
}

TEST(RTSPDecoder, CredentialsThatACameraClosingWithEach401NeverReadCountNothing) {
    // The request that answers a 401 may reach a camera that ends the connection with its 401 only after the camera
    // has closed its side, or before, to lie unread: its system resets the connection, and the next connection
    // answers the challenge. A camera that reads the request and then hangs up gave no verdict on a log-in.
    SetTimeScale(0.2);
    const QString sRefused = XRUtils::GetString("the_camera_refused_the_user_name_or_password_");
    const QString sNoAnswer = XRUtils::GetString("the_camera_gave_no_answer_to_the_user_name_and_password_");
    struct Case {
        const char* sClose;
        int iLogIns;  // that the camera read
    };
    // Either way the next connection answers the challenge, and the camera refuses that.
    const Case cases[] = {{"unread", 1}, {"read", 2}};
    for (const auto protocol : {TCP, HTTP}) {
        for (const auto& [sClose, iLogIns] : cases) {
            SCOPED_TRACE(sClose + (' ' + ToString(protocol).toStdString()));
            LogInRefusals::ForgetAll();
            // The tunnel's GET is accepted without a challenge, so over HTTP, too, the log-in
            // takes place at DESCRIBE.
            ScriptedRtsp camera(
                {{"GET", Always("HTTP/1.0 200 OK\r\n\r\n")},
                 {"DESCRIBE", Always({"RTSP/1.0 401 Unauthorized\r\n" + kDigest, {{"close", sClose}}})}});
            Viewer viewer(camera.Url("me:wrong@"), protocol);
            viewer.decoder.StartDecoding();
            const auto& sFailed = viewer.decoder.sVideoFailureInformation;
            // Either message ends the wait. If the wrong one appears, the comparison at the end
            // names it instead of a wait running out.
            ASSERT_TRUE(WaitFor([&] { return sFailed == sRefused || sFailed == sNoAnswer; }));

            // A log-in that the camera read and hung up on counts as one without a verdict; one left unread counts
            // nothing.
            const auto login = LogInRefusals::LogInOf(camera.Url(), "me", "wrong");
            // One request without credentials, then the log-ins that were read. For "unread" that
            // makes 2, as the first log-in was lost with its connection; for "read" it makes 3.
            EXPECT_EQ(camera.Count("DESCRIBE"), 1 + iLogIns);
            EXPECT_EQ(camera.LogIns("DESCRIBE"), iLogIns);
            // Just the refusal on the last connection counts, in both cases, and one is not enough
            // to hold the account back.
            EXPECT_EQ(RefusalsOf(login.account), 1);
            EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::None);
            EXPECT_EQ(sFailed, sRefused);
        }
    }
}

TEST(RTSPDecoder, ADescriptionGivenForTheCredentialsClearsOnlyTheRefusalsOfItsService) {
    // The account was refused three times before, by this service or by another of the host (the tunnel's HTTP
    // server, another port); now the camera asks and takes the credentials, on the RTSP layer or on the tunnel's.
    const std::pair<TransportProtocol, const char*> cases[] = {{TCP, "DESCRIBE"}, {HTTP, "GET"}};
    for (const auto& [protocol, sMethod] : cases) {
        // With bHere the three earlier refusals belong to the service that now accepts the log-in;
        // otherwise to one on the neighbouring port, or rather its entry must survive.
        for (const bool bHere : {true, false}) {
            LogInRefusals::ForgetAll();
            const std::string sLayer = protocol == HTTP ? "HTTP" : "RTSP";
            auto script = Handshake();
            script[sMethod].insert(script[sMethod].begin(),
                                   json::array({sLayer + "/1.0 401 Unauthorized\r\nCSeq: {cseq}\r\n" + kDigest}));
            ScriptedRtsp camera(script);
            // The scheme is part of what tells services apart, so it follows the layer that asks:
            // http for the tunnel, rtsp for the direct connection.
            QUrl service(QString(protocol == HTTP ? "http" : "rtsp") + "://127.0.0.1");
            service.setPort(bHere ? camera.Port() : camera.Port() + 1);
            const auto login = LogInRefusals::LogInOf(service, "me", "secret");
            LogInRefusals::AddUpTo(login, 3);

            Viewer viewer(camera.Url("me:secret@"), protocol);
            viewer.decoder.StartDecoding();
            ASSERT_TRUE(viewer.WaitForStatus("Media streaming has started.")) << sLayer;
            EXPECT_EQ(RefusalsOf(login.account), bHere ? 0 : 3) << sLayer << bHere;
            // Whatever the other service has on its account, the camera that just accepted the
            // log-in must not be held back.
            EXPECT_FALSE(LogInRefusals::IsHeldBack(LogInRefusals::LogInOf(camera.Url(), "me", "secret")));
        }
    }
}

TEST(RTSPDecoder, CountsEachNonceFromOne) {
    // With a session form the key is made once per nonce, from the client nonce that first went with it.
    for (const std::string sAlgorithm : {"", ", algorithm=MD5-sess"}) {
        LogInRefusals::ForgetAll();
        const auto challenge = [&](const std::string& sNonce) {
            return "RTSP/1.0 401 Unauthorized\r\nCSeq: {cseq}\r\nWWW-Authenticate: Digest realm=\"cam\", nonce=\"" +
                   sNonce + "\", qop=\"auth\"" + sAlgorithm + "\r\n\r\n";
        };
        auto script = Handshake();
        // The camera asks again with a new nonce, as it does when its first one has run out.
        script["DESCRIBE"] = json::array(
            {json::array({challenge("first")}), json::array({challenge("second")}), Always(Described())[0]});
        ScriptedRtsp camera(script);
        Viewer viewer(camera.Url("me:secret@"), TCP);
        viewer.decoder.StartDecoding();
        ASSERT_TRUE(viewer.WaitForStatus("Media streaming has started.")) << sAlgorithm;

        // The nonce and the count of every request that answered a challenge, and the client nonces of the second.
        QStringList counts;
        QSet<QString> secondClientNonces;
        for (const QString& sRequest : camera.Requests()) {
            // The header's value up to the end of its line. It is empty for a request without
            // credentials, such as the first DESCRIBE, which is skipped.
            const QString sValue = sRequest.section("Authorization: Digest ", 1).section("\r\n", 0, 0);
            if (sValue.isEmpty()) continue;
            const QString sNonce = DigestAuthenticationHeader::Parameter(sValue, "nonce");
            counts << sNonce + ' ' + DigestAuthenticationHeader::Parameter(sValue, "nc");
            if (sNonce == "second") secondClientNonces << DigestAuthenticationHeader::Parameter(sValue, "cnonce");
        }
        ASSERT_GE(counts.size(), 4) << sAlgorithm;
        // The first DESCRIBE carries no credentials, the second answers "first", the third answers
        // "second", and the two SETUPs go on with the same nonce. A count that ran on across
        // nonces would show 00000002 in second place.
        EXPECT_EQ(counts.mid(0, 4),
                  (QStringList{"first 00000001", "second 00000001", "second 00000002", "second 00000003"}));
        // The session key contains the client nonce, so a changed one would no longer match the
        // key made for this nonce. Without the session form it may change and is not checked.
        if (!sAlgorithm.empty()) EXPECT_EQ(secondClientNonces.size(), 1);
    }
}

TEST(RTSPDecoder, AnswersTheWellFormedChallengeOfTwoWhereTheFirstHasNoNonce) {
    // As some cameras send it: a Digest challenge without a nonce, then the one that the camera checks.
    const std::pair<TransportProtocol, const char*> cases[] = {{TCP, "DESCRIBE"}, {HTTP, "GET"}};
    for (const auto& [protocol, sMethod] : cases) {
        LogInRefusals::ForgetAll();
        const std::string sLayer = protocol == HTTP ? "HTTP" : "RTSP";
        auto script = Handshake();
        script[sMethod].insert(script[sMethod].begin(),
                               json::array({sLayer + "/1.0 401 Unauthorized\r\nCSeq: {cseq}\r\n" +
                                            "WWW-Authenticate: Digest realm=\"cam\"\r\n" + kDigest}));
        ScriptedRtsp camera(script);
        Viewer viewer(camera.Url("me:secret@"), protocol);
        viewer.decoder.StartDecoding();
        ASSERT_TRUE(viewer.WaitForStatus("Media streaming has started.")) << sLayer;
        const QStringList answers = camera.Requests().filter("\r\nAuthorization: Digest ");
        // With no answers at all the loop below would check nothing and pass.
        ASSERT_FALSE(answers.isEmpty()) << sLayer;
        for (const QString& sRequest : answers) EXPECT_TRUE(sRequest.contains("nonce=\"n\"")) << sRequest.toStdString();
    }
}

TEST(RTSPDecoder, SaysWhyTheCameraWillNotPlay) {
    const std::tuple<const char*, TransportProtocol, QString> cases[] = {
        {"DESCRIBE", TCP, "The device refused DESCRIBE: 404 Not Found"},
        {"DESCRIBE", HTTP, "The device refused DESCRIBE: 500 Internal Server Error"},
        {"SETUP", TCP, "The device refused SETUP: 404 Not Found"},
        {"PLAY", TCP, "The device refused PLAY: 503 Service Unavailable"},
    };
    // The status line sent by the camera is cut out of the expected message: from the text after
    // the colon comes, for example, 404 Not Found. Input and expectation thus cannot drift apart.
    for (const auto& [sMethod, protocol, sReason] : cases) {
        SCOPED_TRACE(sReason.toStdString());
        auto script = Handshake();
        script[sMethod] = Always("RTSP/1.0 " + sReason.section(": ", 1).toStdString() + "\r\nCSeq: {cseq}\r\n\r\n");
        ScriptedRtsp camera(script);
        Viewer viewer(camera.Url(), protocol);
        viewer.decoder.StartDecoding();
        ASSERT_TRUE(viewer.WaitForStatus(sReason));
        EXPECT_EQ(viewer.decoder.bVideoPlayStarted, false);
        EXPECT_EQ(viewer.decoder.sVideoFailureInformation, sReason);
        EXPECT_TRUE(viewer.decoder.State().bGivenUp);
        // A refusal is final: a second DESCRIBE would mean that the decoder had reconnected.
        EXPECT_EQ(camera.Count("DESCRIBE"), 1) << "asked again";
    }
}

TEST(RTSPDecoder, EndsOnTheDescriptionsReasonRatherThanOnATimeOut) {
    SetTimeScale(0.2);
    auto script = Handshake();
    // The video has neither an rtpmap nor a control line, and beside an audio track it cannot
    // borrow the presentation's address. There is nothing to set up for it, so the reason from the
    // description becomes the outcome.
    script["DESCRIBE"] = Always(kOK + "Content-Type: application/sdp\r\nContent-Length: {length}\r\n\r\n" +
                                "m=video 0 RTP/AVP 96\r\nm=audio 0 RTP/AVP 0\r\na=control:a\r\n");
    ScriptedRtsp camera(script);
    Viewer viewer(camera.Url(), TCP);
    viewer.decoder.StartDecoding();
    const QString sReason = "The video description lacks video RTP payload format.";
    ASSERT_TRUE(viewer.WaitForStatus(sReason));
    // Longer than the silence after which a camera that has sent nothing is given up.
    RunFor(3s);
    // The reason must still be the last message; a time-out reported later would hide it from the
    // user.
    EXPECT_EQ(viewer.statuses.last(), sReason);
    EXPECT_EQ(viewer.decoder.bVideoPlayStarted, false);
    EXPECT_EQ(viewer.decoder.sVideoFailureInformation, sReason);
    EXPECT_EQ(camera.Count("SETUP"), 0);
}

TEST(RTSPDecoder, GoesOnWithADescriptionShorterThanDeclared) {
    auto script = Handshake();
    // The two missing bytes never come. The request for PLAY shows that the decoder stops waiting
    // for them and uses the description as it stands.
    script["DESCRIBE"] = Always(Described(kDescription.size() + 2));
    ScriptedRtsp camera(script);
    Viewer viewer(camera.Url(), TCP);
    viewer.decoder.StartDecoding();
    EXPECT_TRUE(camera.WaitForRequest("PLAY"));
}

TEST(RTSPDecoder, TakesDatagramsOnlyFromTheCamera) {
    auto script = Handshake();
    const auto datagram = [](const char* sFrom, int iOffset) {
        return json{{"udp", kRTPPacket}, {"from", sFrom}, {"offset", iOffset}};
    };
    // The first two datagrams come from a stranger. The other two come from the address of the
    // connection and from the source that SETUP announced, and both of these count. As the
    // stranger's are sent first, they are not merely late when the count reaches 2.
    script["PLAY"] = Always(
        {datagram("127.0.0.2", 1), datagram("127.0.0.2", 0), datagram("127.0.0.1", 0), datagram("127.0.0.3", 1)});
    ScriptedRtsp camera(script);
    Viewer viewer(camera.Url(), UDP);
    viewer.decoder.StartDecoding();

    ASSERT_TRUE(viewer.WaitForStatus("Remote address: 127.0.0.3 UDP Port: "));
    const auto& transport = viewer.decoder.State().transport;
    ASSERT_TRUE(WaitFor([&] { return transport.uiRTPRTCPPacketCount >= 2; }));
    EXPECT_EQ(transport.uiRTPRTCPPacketCount, 2u);
    // The pair must be an even port followed by an odd one, as is usual for RTP and RTCP.
    EXPECT_TRUE(
        camera.Requests("SETUP").first().contains(QRegularExpression(R"(client_port=\d*[02468]-\d*[13579]\r)")));
}

TEST(RTSPDecoder, GivesUpOnACameraThatNeverStreamed) {
    SetTimeScale(0.2);
    // An empty script: the camera accepts the connection but answers no request.
    ScriptedRtsp mute(json::object());
    auto script = Handshake();
    // A single packet. It changes the message but does not count as a stream, so the decoder gives
    // up instead of reconnecting, which the one DESCRIBE at the end confirms.
    script["PLAY"] = Always({{"hex", "2400000d" + kRTPPacket}});
    ScriptedRtsp brief(script);

    const std::pair<QUrl, QStringList> cases[] = {
        {mute.Url(), {"No data have been received.", "Connection timed out. No video data have been received."}},
        {brief.Url(), {"Connection timed out. Only a few packets of video data have been received."}},
    };
    for (const auto& [uri, statuses] : cases) {
        Viewer viewer(uri, TCP);
        viewer.decoder.StartDecoding();
        for (const auto& sStatus : statuses) EXPECT_TRUE(viewer.WaitForStatus(sStatus));
    }
    EXPECT_EQ(brief.Requests("DESCRIBE").size(), 1);
}

TEST(RTSPDecoder, WatchesAStreamThatBeganAfterItHadGivenUp) {
    SetTimeScale(0.1);
    std::string sFrames;
    // The same packet 101 times. That is enough to count as a running stream, unlike the single
    // one in the test before.
    for (int i = 0; i < 101; ++i) sFrames += "2400000d" + kRTPPacket;
    auto script = Handshake();
    // The pause is longer than the scaled-down patience of the decoder, which has given up when
    // the frames arrive. They must put the stream under watch again, so that the silence after
    // them leads to a reconnection.
    script["PLAY"] = Always({{{"sleep", 3}}, {{"hex", sFrames}}});
    ScriptedRtsp camera(script);
    Viewer viewer(camera.Url(), TCP);
    viewer.decoder.StartDecoding();
    EXPECT_TRUE(viewer.WaitForStatus("Connection timed out. Trying to reconnect..."));
    EXPECT_TRUE(camera.WaitForRequest("TEARDOWN"));
    EXPECT_TRUE(camera.WaitForRequest("DESCRIBE", 2));
    EXPECT_FALSE(viewer.decoder.State().bGivenUp);
}

TEST(RTSPDecoder, LetsDatagramsOutliveTheConnection) {
    // The camera closes the RTSP connection first and sends its 50 datagrams afterwards, with
    // pauses, so they all arrive without a connection.
    auto steps = json::array({{{"close", true}}});
    for (int i = 0; i < 50; ++i) {
        steps.push_back({{"udp", kRTPPacket}});
        steps.push_back({{"sleep", 0.1}});
    }
    auto script = Handshake();
    script["PLAY"] = Always(steps);
    ScriptedRtsp camera(script);
    Viewer viewer(camera.Url(), UDP);
    viewer.decoder.StartDecoding();
    EXPECT_TRUE(WaitFor([&] { return viewer.decoder.State().transport.uiRTPRTCPPacketCount == 50; }));
    // The lost connection alone is no reason to reconnect while datagrams still come in.
    EXPECT_EQ(camera.Requests("DESCRIBE").size(), 1);
}

TEST(RTSPDecoder, ProbesAHostThatDoesNotAnswer) {
    SetTimeScale(0.1);
    // The test needs a host that gives no answer at all. The address names no port, so the message
    // shows 554, the default for RTSP.
    Viewer viewer(QUrl("rtsp://10.77.0.99/"), TCP);
    viewer.decoder.StartDecoding();
    ASSERT_TRUE(viewer.WaitForStatus("Unable to connect to: 10.77.0.99 port: 554"));
    const auto& log = *viewer.decoder.debugLogger;
    // Waits for the second entry, as a single one would not show that the probing is repeated.
    EXPECT_TRUE(WaitFor([&] { return log.Text().count("Error occurred while reconnecting: ") == 2; }));
}

TEST(RTSPDecoder, SaysWhyItCannotStart) {
    // The outcome is empty as long as playing has neither begun nor failed for good; false is
    // expected only where the HTTP connection itself fails.
    const std::tuple<QString, QString, std::optional<bool>> cases[] = {
        {"", "Empty streaming URL", std::nullopt},
        {"camera", "Error: the URL for streaming appears to be wrong:camera", std::nullopt},
        {"rtsp://192.0.2.1/", "Unable to connect to: 192.0.2.1 port: 554\r\nPlease ensure", std::nullopt},
        {"http://127.0.0.1:9/", "Error in communication with the device: ", false},
    };
    for (const auto& [sAddress, sStatus, bOutcome] : cases) {
        Viewer viewer(QUrl(sAddress), TCP);
        viewer.decoder.StartDecoding();
        EXPECT_TRUE(viewer.WaitForStatus(sStatus)) << sAddress.toStdString();
        EXPECT_EQ(viewer.decoder.bVideoPlayStarted, bOutcome);
    }
}

TEST(RTSPDecoder, ConnectsToTheOverridingPort) {
    ScriptedRtsp camera(Handshake());
    Viewer viewer(QUrl("rtsp://127.0.0.1:9/live"), TCP);
    // Has to be set before StartDecoding, which opens the connection.
    viewer.decoder.iRTSP_OverwritePort = camera.Port();
    viewer.decoder.StartDecoding();
    // Only the connection goes to the other port. The request still names the address as it was
    // given, with port 9.
    EXPECT_TRUE(camera.WaitForRequest("DESCRIBE rtsp://127.0.0.1:9/live "));
    EXPECT_TRUE(viewer.WaitForStatus(QString("Overwriting Port:%1  Original RTSP port:9").arg(camera.Port())));
}

using RTSPDisposal = testing::TestWithParam<TransportProtocol>;
INSTANTIATE_TEST_SUITE_P(, RTSPDisposal, kEveryTransport, testing::PrintToStringParamName());

TEST_P(RTSPDisposal, AtEveryStepEndsTheSessionAndLeavesNothing) {
    // The script lacks sUnanswered, so the handshake stalls there. The viewer is closed once
    // sAwaited has been seen iTimes times; zero times means right after the start, and an empty
    // sAwaited matches any request.
    struct Step {
        std::string sUnanswered;
        QString sAwaited;
        int iTimes;
        int iTeardowns;
    };
    // A TEARDOWN is due once a SETUP has been answered, as there is no session before. The second
    // SETUP proves that the first was answered, so closing there already asks for one; closing at
    // the first does not.
    const Step steps[] = {
        {"", "", 0, 0},
        {GetParam() == HTTP ? "GET" : "DESCRIBE", "", 1, 0},
        {"DESCRIBE", "DESCRIBE", 1, 0},
        {"SETUP", "SETUP", 1, 0},
        {"PLAY", "SETUP", 2, 1},
        {"PLAY", "PLAY", 1, 1},
        {"", "PLAY", 1, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(&step - steps);
        auto script = Handshake();
        script.erase(step.sUnanswered);
        ScriptedRtsp camera(script);
        // Counted after the camera is up and before the viewer exists, so the difference belongs
        // to the decoder alone.
        const int iBefore = CountStreamResources();

        Viewer viewer(camera.Url(), GetParam());
        viewer.decoder.StartDecoding();
        if (step.iTimes > 0) {
            ASSERT_TRUE(camera.WaitForRequest(step.sAwaited, step.iTimes));
            EXPECT_GE(CountStreamResources(), iBefore + 2);
        }
        // A copy from just before closing: Close must not add a message, such as one about a lost
        // connection.
        const auto statuses = viewer.statuses;
        viewer.Close();

        EXPECT_TRUE(WaitFor([&] { return CountStreamResources() == iBefore; }));
        // The camera has to see its side closed too before its TEARDOWN requests are counted;
        // otherwise one might still be on its way.
        ASSERT_TRUE(WaitFor([&] { return camera.Call("open_connections") == 0; }));
        EXPECT_EQ(camera.Requests("TEARDOWN").size(), step.iTeardowns);
        EXPECT_EQ(viewer.statuses, statuses);
    }
}

}  // namespace
