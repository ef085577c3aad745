/*
 * Drives the talk-back path, in which microphone sound is sent over HTTP to a camera, and checks
 * what the camera's end received. The first test goes through the view's button. The middle ones
 * construct OutgoingAudio directly, and the last two compare the bytes that TalkRequest builds
 * without any connection. The speaker peer lists the connections it got, with head, body and
 * outcome, and a talk with a digest camera takes two of them: one that is challenged and one with
 * credentials. Refused log-ins are counted in LogInRefusals, outside the talk objects, so tests
 * that count from zero call ForgetAll first.
 */
#include <gmock/gmock.h>

#include "ViewDriver.h"
#include "cameraview/audio/TalkControl.h"
#include "cameraview/audio/TalkRequest.h"
#include "codec/G711.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/HttpAuthentication.h"
#include "platform/logins/LogInRefusals.h"
#include "support/MjpegServer.h"
#include "support/Refusals.h"
#include "support/ToneMicrophones.h"

namespace {

// The peer reports sound as hex. Before the first connection the result is empty rather than an
// error, so a wait can poll this from the start.
QByteArray LastBody(Peer& speaker) {
    const auto talks = speaker.Call("talks");
    return talks.empty() ? QByteArray() : QByteArray::fromHex(QByteArray::fromStdString(talks.back().at("body")));
}

// Also true when there are no connections at all, so it proves something only after a test has
// seen one.
bool AllClosed(Peer& speaker) {
    return std::ranges::none_of(speaker.Call("talks"), [](const auto& talk) { return talk.at("open") == true; });
}

TEST(Talk, AToneReachesADigestCameraWhileTheButtonIsHeld) {
    ToneMicrophones microphones;
    MjpegServer server;
    Peer speaker("talk_peer", {{"digest", true}});
    const auto camera = CameraAt(server.Url());
    // The picture comes from one server and the sound goes to another, so the talk address has to
    // name the peer's own port.
    camera->sUriAudioOutput = QString("http://127.0.0.1:%1/talk?channel=1").arg(speaker.Port());
    camera->sUserName = "admin";
    camera->sPassword = "secret";
    ViewDriver ui;
    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture());

    ui.Hover();
    ui.Press("btTalk");
    // Mu-law has one byte per sample, so at 8000 samples a second this is a quarter of a second of
    // sound, enough to measure the tone below.
    ASSERT_TRUE(WaitFor([&] { return LastBody(speaker).size() > 2000; }));
    ui.Release();
    // Checked without a wait: the microphone has to be closed by the time the release returns,
    // while the connection may take a little longer to end.
    EXPECT_EQ(microphones.iOpen, 0);
    EXPECT_TRUE(WaitFor([&] { return AllClosed(speaker); }));
    // Entry 0 is the connection that was challenged; entry 1 repeats the request with credentials
    // and carries the sound.
    EXPECT_EQ(speaker.Call("talks").at(1).at("accepted"), true);
    const auto pcm = G711::DecodeG711MuLawBytes(BytesOf(LastBody(speaker)));
    EXPECT_NEAR(MeasureTone(QByteArray(reinterpret_cast<const char*>(pcm.data()), std::ssize(pcm)), 8000), 400, 10);

    // Leaving the page ends a talk whose release never comes.
    ui.Hover();
    ui.Press("btTalk");
    // Two connections for each press: the first press left two, so the second brings the list to
    // four and the third to six.
    ASSERT_TRUE(WaitFor([&] { return speaker.Call("talks").size() == 4; }));
    ui.Reopen();
    EXPECT_EQ(microphones.iOpen, 0);
    EXPECT_TRUE(WaitFor([&] { return AllClosed(speaker); }));
    ui.Release();

    // So does a press that is taken away from the button.
    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture());
    ui.Hover();
    ui.Press("btTalk");
    ASSERT_TRUE(WaitFor([&] { return speaker.Call("talks").size() == 6; }));
    // Losing the grab cancels the press without a release event, so the button has to end the talk
    // on the cancellation as well.
    ui.Find("btTalk")->ungrabMouse();
    EXPECT_EQ(microphones.iOpen, 0);
    EXPECT_TRUE(WaitFor([&] { return AllClosed(speaker); }));
    ui.Release();
}

TEST(Talk, ASilentCameraGetsTheSoundAndAQuickTapLeavesNothingRunning) {
    ToneMicrophones microphones;
    Peer speaker("talk_peer");
    const QString sAddress = QString("http://127.0.0.1:%1/talk").arg(speaker.Port());
    // The temporary lives until Await returns, so the talk is disposed of right after it was
    // started.
    Await(OutgoingAudio(sAddress, {}, {}, {}).DisposeAsync());
    // A connection that was still being started gets time to show up; without this pause the empty
    // list would prove little.
    RunFor(200ms);
    EXPECT_EQ(microphones.iOpen, 0);
    EXPECT_TRUE(speaker.Call("talks").empty());

    // Declared before the talk because the callback writes to it by reference: the talk is
    // destroyed first.
    int iLevel = 0;
    const OutgoingAudio talk(sAddress, {}, {}, {}, [&](int iHeard) { iLevel = iHeard; });
    EXPECT_TRUE(WaitFor([&] { return !LastBody(speaker).isEmpty(); }));
    EXPECT_NEAR(iLevel, 6366, 100);
}

TEST(Talk, EndsWithAMessageWhenTheCameraAsksForCredentialsThatCannotBeGiven) {
    ToneMicrophones microphones;
    const QString sUnanswerable =
        "Talk-back failed: the camera asks for a kind of authentication that cannot be answered.";
    // The camera, what it asks for, the user name, and why talking ends.
    const std::tuple<nlohmann::json, const char*, QString> cases[] = {
        {{{"digest", true}, {"challenge", "Negotiate"}}, "admin", sUnanswerable},
        {{{"digest", true}, {"challenge", R"(Digest realm="talk", nonce="1", qop="auth-int")"}},
         "admin",
         sUnanswerable},
        {{{"digest", true}}, "", "Talk-back failed: the camera asks for a user name and password, and none is set."},
    };
    for (const auto& [options, sUser, sWhy] : cases) {
        // Two cases expect the same text, so the wait below must not be met by a message from the
        // case before.
        PCLUtility::StartLogging();
        Peer speaker("talk_peer", options);
        const OutgoingAudio talk(QString("http://127.0.0.1:%1/talk").arg(speaker.Port()), {}, sUser, "secret");
        ASSERT_TRUE(WaitFor([&] { return PCLUtility::GetLog().contains(sWhy); })) << options.dump();
        // Leaves time for a second attempt. A count of one then shows that no request with
        // credentials followed the challenge.
        RunFor(300ms);
        EXPECT_EQ(speaker.Call("talks").size(), 1U) << options.dump();
        EXPECT_TRUE(AllClosed(speaker)) << options.dump();
    }
}

TEST(Talk, AWrongPasswordIsRefusedFourTimesInAllOverTheTalksAndThenNotSent) {
    ToneMicrophones microphones;
    // A camera that refuses at once, and one that takes its time, as a camera's other requests may.
    for (const double dDelay : {0.0, 2.5}) {
        SCOPED_TRACE(dDelay);
        // The count outlives the talks, so the pass with the slow camera must not start with the
        // refusals of the first pass.
        LogInRefusals::ForgetAll();
        Peer speaker("talk_peer", {{"digest", true}, {"refusal_delay", dDelay}});
        const QString sUrl = QString("http://127.0.0.1:%1/talk").arg(speaker.Port());
        // Counts only refused connections that carried credentials. The opening request of each
        // talk is turned away too, but it has no Authorization line and costs no attempt.
        const auto refused = [&] {
            return std::ranges::count_if(speaker.Call("talks"), [](const nlohmann::json& talk) {
                return talk.at("accepted") == false &&
                       std::ranges::any_of(talk.at("head"), [](const nlohmann::json& line) {
                           return line.get<std::string>().starts_with("Authorization: ");
                       });
            });
        };
        for (int i = 0; i < 6; ++i) {
            PCLUtility::StartLogging();
            {
                const OutgoingAudio talk(sUrl, {}, "admin", "wrong");
                ASSERT_TRUE(WaitFor(
                    [&] {
                        return PCLUtility::GetLog().contains(
                            XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
                    },
                    20s))
                    << i;
            }
            EXPECT_TRUE(WaitFor([&] { return AllClosed(speaker); })) << i;
            // With a kMax of 4 the six talks give 1, 2, 3, 4, 4, 4: the last two still report the
            // refusal but send no password.
            EXPECT_EQ(refused(), std::min(i + 1, LogInRefusals::kMax)) << i;
        }
    }
}

TEST(Talk, TalksThatTheCameraTakesWithoutAWordCountNothing) {
    // A camera that takes the sound says nothing until it ends: talks that the user ends heard no verdict to count,
    // and the right password goes on at every press. Each connection is heard for a verdict a while after its talk.
    ToneMicrophones microphones;
    SetTimeScale(0.1);
    Peer speaker("talk_peer", {{"digest", true}});
    const QUrl url(QString("http://127.0.0.1:%1/talk").arg(speaker.Port()));
    // Twice the limit, so if unanswered talks were counted as refusals, a later pass would be held
    // back and its second connection would never come.
    for (int i = 0; i < 2 * LogInRefusals::kMax; ++i) {
        {
            const OutgoingAudio talk(url.toString(), {}, "admin", "secret");
            // Its second connection, with the credentials, carries the sound.
            ASSERT_TRUE(WaitFor([&] {
                return std::ssize(speaker.Call("talks")) == 2 * (i + 1) && LastBody(speaker).size() > 800;
            })) << i;
        }
        ASSERT_TRUE(WaitFor([&] { return AllClosed(speaker); })) << i;
        EXPECT_EQ(speaker.Call("talks").back().at("accepted"), true) << i;
    }
    // The scale is global and would otherwise carry over into later tests.
    SetTimeScale(1);
    EXPECT_EQ(LogInRefusals::HoldOf(LogInRefusals::LogInOf(url, "admin", "secret")), LogInRefusals::Hold::None);
}

TEST(Talk, ARefusalThatComesAfterTheUserLetGoStillCounts) {
    // A camera that slows down failed log-ins refuses after the user has let go of the button. Were it not heard, each
    // short press would send the wrong password again without end.
    ToneMicrophones microphones;
    LogInRefusals::ForgetAll();
    Peer speaker("talk_peer", {{"digest", true}, {"refusal_delay", 1.0}});
    const QUrl url(QString("http://127.0.0.1:%1/talk").arg(speaker.Port()));
    const auto login = LogInRefusals::LogInOf(url, "admin", "wrong");
    // Counts a connection whatever its outcome, because the talk has to be ended while the refusal
    // is still on its way.
    const auto withCredentials = [&] {
        const auto talks = speaker.Call("talks");
        return std::ranges::count_if(talks, [](const auto& talk) {
            return std::ranges::any_of(talk.at("head"), [](const auto& line) {
                return line.template get<std::string>().starts_with("Authorization: ");
            });
        });
    };
    for (int i = 0; i < 2 * LogInRefusals::kMax; ++i) {
        // Leaving the loop here is the expected end. If late refusals went uncounted, all passes
        // would run and the total below would be twice kMax.
        if (LogInRefusals::TurnOf(login) == LogInRefusals::Turn::HeldBack) break;
        const auto iBefore = withCredentials();
        {
            const OutgoingAudio talk(url.toString(), {}, "admin", "wrong");
            ASSERT_TRUE(WaitFor([&] { return withCredentials() > iBefore; })) << i;
        }
        // The late refusal has to be in before the next pass asks whether the log-in is held back.
        ASSERT_TRUE(WaitFor([&] { return AllClosed(speaker); })) << i;
    }
    EXPECT_EQ(withCredentials(), LogInRefusals::kMax);
    EXPECT_EQ(LogInRefusals::HoldOf(login), LogInRefusals::Hold::Refused);
}

TEST(Talk, ARefusalThatComesAfterTheWaitForItStillCountsAndEndsTheTalk) {
    ToneMicrophones microphones;
    LogInRefusals::ForgetAll();
    // Slower than its other requests would be waited for. It has counted the refusal all the same, and would hear a
    // wrong password at every press without end.
    Peer speaker("talk_peer", {{"digest", true}, {"refusal_delay", 11.0}});
    const QUrl url(QString("http://127.0.0.1:%1/talk").arg(speaker.Port()));
    PCLUtility::StartLogging();
    const OutgoingAudio talk(url.toString(), {}, "admin", "wrong");
    ASSERT_TRUE(WaitFor(
        [&] {
            return PCLUtility::GetLog().contains(XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
        },
        20s));
    // The talk is still in scope, so it is the refusal that closes the connection and not the
    // destructor.
    EXPECT_TRUE(WaitFor([&] { return AllClosed(speaker); }));
    EXPECT_EQ(RefusalsOf(LogInRefusals::LogInOf(url, "admin", "wrong").account), 1);
}

TEST(Talk, EachMakeGetsItsOwnRequest) {
    // The line break in the path has to come out as %0D%0A; sent raw, it would end the request
    // line early and let the rest pass as a header.
    const QUrl uri("http://camera/a\r\nb?c=1");
    const QByteArray rest = "Connection: Keep-Alive\r\nCache-Control: no-cache \r\n";
    // The makes hold more than the brand, before or after it, and still have to be recognised.
    const TalkRequest unknown{uri, {}, {}, {}}, axis{uri, "AXIS AB", "u", "p"}, amcrest{uri, "By Amcrest", "u", "p"};

    EXPECT_EQ(unknown.Head({}), "POST /a%0D%0Ab?c=1 HTTP/1.1\r\nContent-Length: 0\r\n" + rest + "\r\n");
    // The answer holds a challenge and the request has a user name, yet no Authorization line
    // appears, because the status is 200 and not 401.
    EXPECT_EQ(axis.Head("HTTP/1.0 200 OK\r\nWWW-Authenticate: Digest nonce=\"1\"\r\n\r\n"),
              "POST /a%0D%0Ab?c=1 HTTP/1.0\r\nContent-Type: audio/basic\r\n\r\n");
    EXPECT_EQ(amcrest.Head({}),
              "POST /a%0D%0Ab?c=1 HTTP/1.1\r\nContent-Type: Audio/PCM\r\nContent-Length: 9999999\r\n" + rest + "\r\n");
    EXPECT_EQ(amcrest.Body("abcd"), "abcd");

    const auto camera = CameraAt(QUrl("rtsp://camera:554/live"));
    EXPECT_EQ(TalkControl::DefaultTalkAddress(*camera), "");
    camera->sMake = "AXIS";
    // Only the host is kept from the stream address: the RTSP port 554 is dropped and the scheme
    // becomes http. An https address, as below, keeps its scheme.
    EXPECT_EQ(TalkControl::DefaultTalkAddress(*camera), "http://camera/axis-cgi/audio/transmit.cgi");
    camera->sAddress = "https://camera/video.mjpg";
    EXPECT_EQ(TalkControl::DefaultTalkAddress(*camera), "https://camera/axis-cgi/audio/transmit.cgi");
}

TEST(Talk, ThePasswordGoesOnlyWhereTheCameraAsksAndInTheStrongestScheme) {
    // Neither answer ends with a line break, so the last header has to be read up to the end of
    // the data.
    const QByteArray basic = "HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"r\"";
    const QByteArray both = basic + "\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"1\", qop=\"auth\"";
    // Gives the Authorization line without its line ending, or nothing when the head has none, so
    // an empty result means that no credentials were sent.
    const auto authorization = [](const TalkRequest& request, const std::optional<QByteArray>& answer) {
        const QByteArray head = request.Head(answer);
        const qsizetype iStart = head.indexOf("Authorization: ");
        return iStart < 0 ? QByteArray() : head.sliced(iStart).split('\r').first();
    };
    const TalkRequest plain{QUrl("http://camera/talk"), {}, "u", "p"};
    EXPECT_EQ(authorization(plain, {}), "");
    EXPECT_EQ(authorization(plain, ""), "") << "a camera that says nothing";
    EXPECT_EQ(authorization(plain, "HTTP/1.1 200 OK"), "");
    // dTpw is the Base64 form of "u:p".
    EXPECT_EQ(authorization(plain, basic), "Authorization: Basic dTpw");
    // Basic stands first in the answer, so Digest is chosen for its strength and not for its
    // position.
    EXPECT_THAT(authorization(plain, both).toStdString(), testing::StartsWith("Authorization: Digest username=\"u\""));

    // A camera that the user reaches by HTTPS hears no Basic in the clear, but still Digest.
    const TalkRequest secure{QUrl("http://camera/talk"), {}, "u", "p", true};
    EXPECT_THROW(secure.Head(basic), PlainBasicRefused);
    EXPECT_THAT(authorization(secure, both).toStdString(), testing::StartsWith("Authorization: Digest "));
    const TalkRequest tls{QUrl("https://camera/talk"), {}, "u", "p", true};
    // The flag is set here too, but the request itself goes over https, so Basic is allowed.
    EXPECT_EQ(authorization(tls, basic), "Authorization: Basic dTpw");
}

}  // namespace
