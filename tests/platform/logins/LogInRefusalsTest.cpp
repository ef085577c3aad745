#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/logins/LogInRefusals.h"
#include "platform/logins/LogInStore.h"
#include "support/FreshStart.h"
#include "support/NotOurFile.h"
#include "support/Refusals.h"
#include "support/Wait.h"

namespace {

using namespace LogInRefusals;

/// Services of one device, with one user name and password, and the same credentials elsewhere.
struct LogInRefusalsTest : testing::Test {
    const LogIn first = LogInOf(QUrl("http://cam.local:8081/video"), "admin", "secret");
    const LogIn second = LogInOf(QUrl("http://cam.local:8082/"), "admin", "secret");
    const LogIn stream = LogInOf(QUrl("rtsp://cam.local/live"), "admin", "secret");
    const LogIn elsewhere = LogInOf(QUrl("http://other.local:8081/"), "admin", "secret");

    void SetUp() override { ForgetAll(); }

    static void Refuse(const LogIn& login, int iTimes = 1) {
        for (int i = 0; i < iTimes; ++i) {
            Attempt attempt = Attempt::Begin(login);
            ASSERT_TRUE(attempt.IsValid());
            attempt.Refused();
        }
    }
    static void Accept(const LogIn& login) {
        Attempt attempt = Attempt::Begin(login);
        ASSERT_TRUE(attempt.IsValid());
        attempt.Accepted();
    }
};

/// What the file holds once this process has written its verdicts.
QJsonObject Stored(const QString& sFile) {
    Flush();
    return QJsonDocument::fromJson(FileSystem::ReadFile(sFile)).object();
}

/// Runs `work` in a process of its own, as a window opened with --new-window or the tile-update task would, and
/// gives its exit code.
int InAnotherProcess(const std::function<bool()>& work) {
    Flush();  // what this one has counted is in the file
    const pid_t child = fork();
    if (child == 0) {
        const bool bDone = work();
        Flush();
        _exit(bDone ? 0 : 1);
    }
    int iStatus = 0;
    waitpid(child, &iStatus, 0);
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

TEST_F(LogInRefusalsTest, ServicesAreSchemeHostAndPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://Cam.Local/a?b", "http://cam.local:80"},    {"https://cam.local/", "https://cam.local:443"},
        {"rtsp://cam.local/live", "rtsp://cam.local:554"},  {"rtsp://cam.local:8554/", "rtsp://cam.local:8554"},
        {"HTTP://10.0.0.5:8080/x", "http://10.0.0.5:8080"}, {"rtsps://cam.local/", "rtsps://cam.local:322"},
    };
    for (const auto& [sUrl, sService] : cases) EXPECT_EQ(ServiceOf(QUrl(sUrl)), sService) << sUrl;
    EXPECT_EQ(first.account, stream.account) << "one device, one account";
    EXPECT_NE(first.sService, second.sService);
    EXPECT_NE(first.account, elsewhere.account);
    EXPECT_NE(first.account, LogInOf(QUrl("http://cam.local:8081/"), "admin", "Secret").account);
    EXPECT_TRUE(LogInOf(QUrl("http://cam.local/"), "", "secret").IsEmpty());
    // Without the key that seals the passwords the stored key cannot be tried against a list of passwords.
    EXPECT_NE(first.account, QCryptographicHash::hash("cam.local\nadmin\nsecret", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(first.account.size(), 64);
}

/// One step of what a device's services have made of the credentials before the count is asked.
struct Step {
    enum Kind { Refusal, Acceptance, Unanswered, Pending } kind;
    int iService;  ///< of `first`, `second` and `stream`
    int iTimes = 1;
};

TEST_F(LogInRefusalsTest, TheCountAnswersGoWaitOrHeldBack) {
    using enum Step::Kind;
    constexpr int kFirst = 0, kSecond = 1, kStream = 2;
    struct Case {
        const char* sWhat;
        std::vector<Step> steps;
        int iAsked;
        Turn expected;
    };
    const Case cases[] = {
        {"nothing known", {}, kFirst, Turn::Go},
        {"a service that refused, after four in all",
         {{Refusal, kFirst, 3}, {Refusal, kStream}},
         kFirst,
         Turn::HeldBack},
        {"the same, at another service that refused",
         {{Refusal, kFirst, 3}, {Refusal, kStream}},
         kStream,
         Turn::HeldBack},
        {"a service never tried, after four elsewhere", {{Refusal, kFirst, 4}}, kSecond, Turn::Go},
        {"its own try is one at a time", {{Refusal, kFirst, 4}, {Pending, kSecond}}, kSecond, Turn::Wait},
        {"once it has refused, the four hold it back",
         {{Refusal, kFirst, 4}, {Refusal, kSecond}},
         kSecond,
         Turn::HeldBack},
        {"a service that has not accepted lets one log-in go at a time", {{Pending, kFirst}}, kFirst, Turn::Wait},
        {"log-ins under way elsewhere leave a service its own try",
         {{Pending, kFirst}, {Pending, kStream}},
         kSecond,
         Turn::Go},
        {"refusals before an acceptance elsewhere leave an accepted service room",
         {{Refusal, kFirst, 3}, {Acceptance, kSecond}, {Pending, kSecond, 3}},
         kSecond,
         Turn::Go},
        {"but not the service that gave them",
         {{Refusal, kFirst, 3}, {Acceptance, kSecond}, {Pending, kSecond}},
         kFirst,
         Turn::Wait},
        {"refusals and attempts under way on other services add up",
         {{Refusal, kFirst, 2}, {Pending, kStream, 1}, {Pending, kSecond, 1}},
         kFirst,
         Turn::Wait},
        {"a service that refused, with room left", {{Refusal, kFirst, 2}, {Pending, kStream}}, kFirst, Turn::Go},
        {"an accepted service is not held back by refusals elsewhere",
         {{Acceptance, kSecond}, {Refusal, kFirst, 4}},
         kSecond,
         Turn::Go},
        {"nor kept to one attempt at a time by them",
         {{Acceptance, kSecond}, {Refusal, kFirst, 4}, {Pending, kSecond, 3}},
         kSecond,
         Turn::Go},
        {"a service that accepted in this process lets its log-ins go together",
         {{Acceptance, kSecond}, {Pending, kSecond, 6}},
         kSecond,
         Turn::Go},
        {"and they count for a service that refused",
         {{Refusal, kFirst, 2}, {Acceptance, kSecond}, {Pending, kSecond, 2}},
         kFirst,
         Turn::Wait},
        {"log-ins without a verdict count as refusals would",
         {{Refusal, kFirst, 1}, {Unanswered, kFirst, 2}, {Pending, kStream}},
         kFirst,
         Turn::Wait},
        {"and hold back, told as no answer", {{Refusal, kFirst, 2}, {Unanswered, kStream, 2}}, kStream, Turn::HeldBack},
        {"an accepted service with three under way", {{Acceptance, kSecond}, {Pending, kSecond, 3}}, kSecond, Turn::Go},
        {"a password changed on the device: once an accepted service refuses, the others count what it refused",
         {{Acceptance, kSecond}, {Acceptance, kStream}, {Refusal, kSecond, 3}, {Pending, kStream}},
         kStream,
         Turn::Wait},
        {"apart from their own try",
         {{Acceptance, kSecond}, {Acceptance, kStream}, {Refusal, kSecond, 4}},
         kStream,
         Turn::Go},
        {"which is one at a time",
         {{Acceptance, kSecond}, {Acceptance, kStream}, {Refusal, kSecond, 4}, {Pending, kStream}},
         kStream,
         Turn::Wait},
        {"a refusal ends an acceptance",
         {{Acceptance, kSecond}, {Refusal, kFirst, 3}, {Refusal, kSecond}},
         kSecond,
         Turn::HeldBack},
        {"an acceptance clears its own refusals",
         {{Refusal, kFirst, 2}, {Refusal, kSecond}, {Acceptance, kSecond}, {Refusal, kStream}},
         kFirst,
         Turn::Go},
        {"and only its own",
         {{Refusal, kFirst, 2}, {Refusal, kSecond}, {Acceptance, kSecond}, {Refusal, kStream, 2}},
         kFirst,
         Turn::HeldBack},
        {"other credentials are another account", {{Refusal, kFirst, 4}, {Refusal, kSecond}}, 3, Turn::Go},
    };
    const LogIn logins[] = {first, second, stream, elsewhere};
    for (const Case& c : cases) {
        ForgetAll();
        std::vector<Attempt> underWay;
        for (const Step& step : c.steps) {
            for (int i = 0; i < step.iTimes; ++i) {
                if (step.kind == Refusal) Refuse(logins[step.iService]);
                if (step.kind == Acceptance) Accept(logins[step.iService]);
                if (step.kind == Unanswered) Attempt::Begin(logins[step.iService]).Unanswered();
                if (step.kind == Pending) underWay.push_back(Attempt::Begin(logins[step.iService]));
            }
        }
        ASSERT_TRUE(std::ranges::all_of(underWay, &Attempt::IsValid)) << c.sWhat;
        EXPECT_EQ(TurnOf(logins[c.iAsked]), c.expected) << c.sWhat;
        const Attempt asked = Attempt::Begin(logins[c.iAsked]);
        EXPECT_EQ(asked.Answer(), c.expected) << c.sWhat;
        EXPECT_EQ(asked.IsValid(), c.expected == Turn::Go) << c.sWhat;
        EXPECT_EQ(IsHeldBack(logins[c.iAsked]), c.expected == Turn::HeldBack) << c.sWhat;
    }
    // An empty log-in counts nothing and is never held back.
    Attempt none = Attempt::Begin({});
    EXPECT_TRUE(none.IsValid());
    none.Refused();
    EXPECT_FALSE(IsHeldBack({}));
}

/// A path that tries until the count stops it, and meets a wrong password each time.
Task<> TryAWrongPassword(LogIn login, std::map<QString, int>* refusedAt) {
    for (;;) {
        Attempt attempt = co_await Attempt::BeginAsync(login, 5s);
        if (!attempt.IsValid()) co_return;
        co_await Delay(20ms);
        ++(*refusedAt)[login.sService];
        attempt.Refused();
    }
}

TEST_F(LogInRefusalsTest, AWrongPasswordCostsADeviceFourAndOneForEachServiceThatHadNotBeenTried) {
    // Three paths on one service, started together, and then three on each of two others.
    std::map<QString, int> refusedAt;
    const auto tryAll = [&](std::initializer_list<LogIn> logins) {
        std::vector<Task<>> paths;
        for (int i = 0; i < 3; ++i) {
            for (const LogIn& login : logins) paths.push_back(TryAWrongPassword(login, &refusedAt));
        }
        for (Task<>& task : paths) Await(std::move(task));
    };
    tryAll({first});
    EXPECT_EQ(refusedAt[first.sService], kMax);
    tryAll({second, stream});
    EXPECT_EQ(refusedAt[second.sService], 1) << "its own try";
    EXPECT_EQ(refusedAt[stream.sService], 1) << "its own try";
    for (const LogIn& login : {first, second, stream}) EXPECT_TRUE(IsHeldBack(login));
    // The same once every service has accepted the password that the device has changed since.
    ForgetAll();
    refusedAt.clear();
    for (const LogIn& login : {first, second, stream}) Accept(login);
    tryAll({first});
    tryAll({second, stream});
    EXPECT_EQ(refusedAt[first.sService], kMax);
    EXPECT_EQ(refusedAt[second.sService], 1) << "its own try";
    EXPECT_EQ(refusedAt[stream.sService], 1) << "its own try";
}

TEST_F(LogInRefusalsTest, ALogInWithoutAVerdictCountsAsARefusalWouldUntilItsVerdictOrItsTimeComes) {
    // Credentials that went without an answer, and an attempt that is destroyed without a verdict, count; credentials
    // that the camera did not judge do not.
    Attempt::Begin(first).Unanswered();
    {
        const Attempt lost = Attempt::Begin(first);
    }
    Attempt::Begin(first).Dropped();
    {
        Attempt moved = Attempt::Begin(first);
        Attempt(std::move(moved)).Dropped();
        EXPECT_FALSE(moved.IsValid());
    }
    EXPECT_EQ(RefusalsOf(first.account), 0);
    EXPECT_EQ(HoldOf(first), Hold::None);
    // Two more whose time runs out, one after the other: the four hold the service back, told as no answer, also a
    // path that waited.
    Attempt late = Attempt::Begin(first, 50ms);
    ASSERT_TRUE(late.IsValid());
    EXPECT_EQ(TurnOf(first), Turn::Wait) << "one at a time, until the service has accepted";
    Attempt dropped = Await(Attempt::BeginAsync(first, 50ms));
    ASSERT_TRUE(dropped.IsValid());
    Task<Attempt> waiting = Attempt::BeginAsync(first);
    EXPECT_EQ(Await(std::move(waiting)).Answer(), Turn::HeldBack);
    EXPECT_EQ(HoldOf(first), Hold::Unanswered);
    EXPECT_EQ(HoldOf(second), Hold::None) << "a service that was not tried has its own try";
    // A refusal after the time-out still counts, in place of its log-in without a verdict; an answer that is no
    // verdict takes that log-in away.
    late.Refused();
    EXPECT_EQ(RefusalsOf(first.account), 1);
    EXPECT_EQ(HoldOf(first), Hold::Refused) << "one refused beside three without a verdict: a wrong password";
    dropped.Dropped();
    EXPECT_EQ(TurnOf(first), Turn::Go);
    // An acceptance ends them.
    Accept(first);
    EXPECT_EQ(HoldOf(first), Hold::None);
    EXPECT_EQ(RefusalsOf(first.account), 0);
    // Another process knows them.
    for (int i = 0; i < kMax; ++i) Attempt::Begin(first).Unanswered();
    EXPECT_EQ(InAnotherProcess([&] { return HoldOf(first) == Hold::Unanswered; }), 0);
}

TEST_F(LogInRefusalsTest, AServiceThatGaveNoVerdictIsTriedAgainByItselfOnceItsTimeHasPassed) {
    SetTimeScale(0.0002);  // 180 ms for a quarter of an hour
    for (int i = 0; i < kMax; ++i) Attempt::Begin(first).Unanswered();
    EXPECT_EQ(HoldOf(first), Hold::Unanswered);
    EXPECT_TRUE(WaitFor([&] { return HoldOf(first) == Hold::None; }));
    EXPECT_TRUE(Attempt::Begin(first).IsValid());
    SetTimeScale(1);
}

TEST_F(LogInRefusalsTest, AWaitingPathGetsAPlaceInTheOrderOfArrivalAsSoonAsOneIsFree) {
    Refuse(first, 2);
    Attempt going = Attempt::Begin(first);
    ASSERT_TRUE(going.IsValid());
    Task<Attempt> earlier = Attempt::BeginAsync(first);
    Task<Attempt> later = Attempt::BeginAsync(first);
    EXPECT_EQ(Attempt::Begin(first).Answer(), Turn::Wait) << "those that wait come first";
    going.Dropped();
    Attempt gotEarlier = Await(std::move(earlier));
    EXPECT_TRUE(gotEarlier.IsValid());
    EXPECT_FALSE(later.isReady());
    gotEarlier.Dropped();
    Attempt gotLater = Await(std::move(later));
    EXPECT_TRUE(gotLater.IsValid());
    // A waiting path that is cancelled ends without an attempt, and leaves the place to the next.
    CancelToken cancel;
    Task<Attempt> cancelled = Attempt::BeginAsync(first, kAttemptTimeout, cancel);
    Task<Attempt> next = Attempt::BeginAsync(first);
    cancel.Cancel();
    const Attempt none = Await(std::move(cancelled));
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Answer(), Turn::Wait);
    EXPECT_FALSE(next.isReady());
    gotLater.Dropped();
    Attempt gotNext = Await(std::move(next));
    EXPECT_TRUE(gotNext.IsValid());
    gotNext.Dropped();
}

TEST_F(LogInRefusalsTest, RequestsOfAnAcceptedSessionTakeNoPlaceAndTheNextLogInSettlesOneThatIsRefused) {
    Accept(stream);
    Refuse(first, 3);
    Attempt last = Attempt::Begin(first);
    ASSERT_TRUE(last.IsValid());
    ASSERT_EQ(TurnOf(first), Turn::Wait);
    // Keep-alives of the accepted session go, and one without an answer counts nothing.
    for (int i = 0; i < 8; ++i) {
        Attempt keepAlive = Attempt::Begin(stream, kAttemptTimeout, Kind::Session);
        ASSERT_TRUE(keepAlive.IsValid());
        if (i % 2) keepAlive.Unanswered();
    }
    Attempt::Begin(stream, kAttemptTimeout, Kind::Session).Accepted();
    EXPECT_EQ(HoldOf(first), Hold::None);
    last.Dropped();
    // A refused request of the session (a track that the account may not have, or a password changed on the device)
    // turns nothing: meanwhile the requests of the account's sessions go as log-ins, one at a time, and it counts as a
    // refusal would; the next log-in's verdict settles it.
    Forget(first.account, {first.sService});
    Refuse(first, 2);
    for (const bool bChanged : {false, true}) {
        SCOPED_TRACE(bChanged ? "changed" : "a request that the account may not make");
        Attempt::Begin(stream, kAttemptTimeout, Kind::Session).Refused();
        EXPECT_EQ(RefusalsOf(first.account), 2);
        EXPECT_EQ(HoldOf(stream), Hold::None);
        Attempt settling = Attempt::Begin(stream, kAttemptTimeout, Kind::Session);
        ASSERT_TRUE(settling.IsValid());
        EXPECT_EQ(settling.WentAs(), Kind::LogIn);
        EXPECT_EQ(TurnOf(stream), Turn::Wait) << "it goes alone";
        if (!bChanged) {
            settling.Accepted();
            EXPECT_EQ(RefusalsOf(first.account), 2);
            const Attempt request = Attempt::Begin(stream, kAttemptTimeout, Kind::Session);
            EXPECT_EQ(request.WentAs(), Kind::Session) << "settled: the session's requests take no place again";
            continue;
        }
        // Refused: the password has changed, the account turns, the refused request of the session counts with it,
        // and from then on its requests are log-ins that count with the others.
        settling.Refused();
        EXPECT_EQ(RefusalsOf(first.account), kMax);
        EXPECT_EQ(Attempt::Begin(stream, kAttemptTimeout, Kind::Session).Answer(), Turn::HeldBack);
        EXPECT_EQ(HoldOf(stream), Hold::Refused);
    }
    // Four refused requests of sessions hold the account back before any log-in, as the camera has counted them.
    ForgetAll();
    Accept(stream);
    for (int i = 0; i < kMax; ++i) Attempt::Begin(stream, kAttemptTimeout, Kind::KeepAlive).Refused();
    EXPECT_EQ(HoldOf(stream), Hold::Refused);
}

TEST_F(LogInRefusalsTest, TheTeardownsOfAnAccountFollowTheAnswerToTheFirst) {
    Accept(stream);
    const auto teardown = [&] { return Attempt::Begin(stream, kAttemptTimeout, Kind::Teardown); };
    const auto turnOf = [&] {
        Attempt attempt = teardown();
        const Turn turn = attempt.Answer();
        attempt.Dropped();
        return turn;
    };
    for (const bool bAnswered : {false, true}) {
        SCOPED_TRACE(bAnswered ? "answered" : "no answer");
        Attempt first = teardown();
        ASSERT_TRUE(first.IsValid());
        EXPECT_EQ(first.WentAs(), Kind::Teardown);
        EXPECT_EQ(turnOf(), Turn::Wait) << "the others wait for its answer";
        if (!bAnswered) {
            // Ended without one, it speaks for nothing: the next goes first.
            first.Unanswered();
            continue;
        }
        first.Answered();
        std::vector<Attempt> others;
        for (int i = 0; i < 8; ++i) others.push_back(teardown());
        EXPECT_TRUE(std::ranges::all_of(others, &Attempt::IsValid)) << "its answer speaks for them";
        for (Attempt& other : others) other.Answered();
    }
    // Once the answer is old, one goes first again; the others wait a moment for it, then go as it did.
    SetTimeScale(0.01);
    Attempt first;
    ASSERT_TRUE(WaitFor([&] {
        first.Dropped();
        first = teardown();
        return first.IsValid() && turnOf() == Turn::Wait;
    }));
    ASSERT_TRUE(WaitFor([&] { return turnOf() == Turn::Go; }));
    SetTimeScale(1);
    first.Dropped();
    // Where a refused request of a session awaits its settling, the credentials would be refused again: it goes
    // without them.
    Attempt::Begin(stream, kAttemptTimeout, Kind::Session).Refused();
    const Attempt bare = teardown();
    EXPECT_FALSE(bare.IsValid());
    EXPECT_EQ(bare.Answer(), Turn::Go);
    EXPECT_EQ(RefusalsOf(stream.account), 0);
}

TEST_F(LogInRefusalsTest, KeepAlivesGoAFewAtATimeAndThoseLostWithTheirConnectionsCountOnceTheAccountTurns) {
    // A wall's connections end with their keep-alives on the wire, and all connect again and are accepted: the lost
    // keep-alives are forgotten with that acceptance.
    Accept(stream);
    for (int i = 0; i < kMax; ++i) Attempt::Begin(stream, kAttemptTimeout, Kind::KeepAlive).Unanswered();
    Accept(stream);
    Attempt::Begin(stream, kAttemptTimeout, Kind::KeepAlive).Refused();
    EXPECT_EQ(TurnOf(stream), Turn::Go);
    EXPECT_EQ(RefusalsOf(stream.account), 0);
    Forget(stream.account);

    Accept(stream);
    std::vector<Attempt> onTheWire;
    for (int i = 0; i < kMax; ++i) onTheWire.push_back(Attempt::Begin(stream, kAttemptTimeout, Kind::KeepAlive));
    ASSERT_TRUE(std::ranges::all_of(onTheWire, &Attempt::IsValid));
    EXPECT_EQ(Attempt::Begin(stream, kAttemptTimeout, Kind::KeepAlive).Answer(), Turn::Wait);
    Attempt setUp = Attempt::Begin(stream, kAttemptTimeout, Kind::Session);
    EXPECT_TRUE(setUp.IsValid()) << "the requests that open a stream go whatever is on the wire";
    setUp.Dropped();
    // Two connections end before their keep-alives are answered: nothing counts while the account has not turned.
    onTheWire[0].Unanswered();
    onTheWire[1].Unanswered();
    EXPECT_EQ(TurnOf(stream), Turn::Go);
    EXPECT_EQ(HoldOf(stream), Hold::None);
    // Nor when another is refused: the log-in after it settles that.
    onTheWire[2].Refused();
    EXPECT_EQ(RefusalsOf(stream.account), 0);
    EXPECT_EQ(HoldOf(stream), Hold::None);
    // It is refused: the password has changed, the camera refused that keep-alive, and may have refused those two as
    // well.
    Refuse(stream);
    EXPECT_EQ(RefusalsOf(stream.account), kMax);
    EXPECT_EQ(Attempt::Begin(stream, kAttemptTimeout, Kind::KeepAlive).Answer(), Turn::HeldBack);
    EXPECT_EQ(HoldOf(stream), Hold::Refused);
    onTheWire[3].Dropped();
}

TEST_F(LogInRefusalsTest, RequestsOfSessionsLostWithTheirConnectionsAreKeptWhereEarlierVersionsDoNotCountThem) {
    // Earlier versions, which may share the profile, take every entry of an account's "unanswered" for a log-in
    // without a verdict, and write it back as one: the keep-alives of a wall lost with a recorder that restarted would
    // hold the right password back there, and here too once they had written the file.
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    const QString sAccount = QString::fromLatin1(stream.account);
    Accept(stream);
    for (int i = 0; i < kMax; ++i) Attempt::Begin(stream, kAttemptTimeout, Kind::KeepAlive).Unanswered();
    const QJsonObject stored = Stored(sFile);
    EXPECT_FALSE(stored["accounts"][sAccount].toObject().contains("unanswered"));

    // An earlier version writes the file back with what it knows of it.
    QJsonObject account;
    for (const auto& [sMember, value] : stored["accounts"][sAccount].toObject().toVariantMap().asKeyValueRange()) {
        if (sMember.contains("://") || QStringList{"since", "turned", "changed", "counted"}.contains(sMember)) {
            account[sMember] = QJsonValue::fromVariant(value);
        }
    }
    QJsonArray unanswered;
    for (const QJsonValue entry : stored["accounts"][sAccount]["unanswered"].toArray()) {
        unanswered.append(
            QJsonObject{{"service", entry["service"]}, {"attempt", entry["attempt"]}, {"until", entry["until"]}});
    }
    if (!unanswered.isEmpty()) account["unanswered"] = unanswered;
    QJsonObject earlier = stored;
    earlier["accounts"] = QJsonObject{{sAccount, account}};
    FileSystem::ReplaceFile(sFile, QJsonDocument(earlier).toJson(), FileSystem::Access::Private);
    EXPECT_EQ(HoldOf(stream), Hold::None);
    EXPECT_EQ(TurnOf(stream), Turn::Go);

    // Read back as this version wrote them, or as the version before it did (under "unanswered", marked), they count
    // nothing until the account turns, and then count.
    QJsonObject previous = stored;
    QJsonObject marked = stored["accounts"][sAccount].toObject();
    QJsonArray sessions;
    for (const QJsonValue entry : marked["lost"].toArray()) {
        QJsonObject fields = entry.toObject();
        fields["session"] = true;
        sessions.append(fields);
    }
    ASSERT_FALSE(sessions.isEmpty());
    marked.remove("lost");
    marked["unanswered"] = sessions;
    previous["accounts"] = QJsonObject{{sAccount, marked}};
    for (const auto& [sWriter, written] :
         {std::pair{"the version before", previous}, std::pair{"this version", stored}}) {
        SCOPED_TRACE(sWriter);
        FileSystem::ReplaceFile(sFile, QJsonDocument(written).toJson(), FileSystem::Access::Private);
        EXPECT_EQ(HoldOf(stream), Hold::None);
        EXPECT_EQ(TurnOf(stream), Turn::Go);
    }
    FileSystem::ReplaceFile(sFile, QJsonDocument(previous).toJson(), FileSystem::Access::Private);
    Refuse(stream);
    EXPECT_EQ(RefusalsOf(stream.account), kMax);
}

TEST_F(LogInRefusalsTest, LogInsThatQuittingCutsShortCountWhereTheCredentialsAreNotProvenHere) {
    // Quitting cuts short the log-ins of a wall on their way to a service that has taken the credentials in this
    // process: they count nothing at the next start, unless the password turns out to have changed meanwhile.
    Accept(stream);
    std::vector<Attempt> wall;
    for (int i = 0; i < 2 * kMax; ++i) wall.push_back(Attempt::Begin(stream));
    ASSERT_TRUE(std::ranges::all_of(wall, &Attempt::IsValid));
    PendingWork::Quitting().Cancel();
    for (Attempt& cell : wall) cell.Unanswered();
    PendingWork::Quitting() = {};
    Doubt(stream);  // as the next start knows it, from the file
    EXPECT_EQ(HoldOf(stream), Hold::None);
    EXPECT_EQ(TurnOf(stream), Turn::Go);
    Refuse(stream);
    EXPECT_EQ(HoldOf(stream), Hold::Refused);

    // A service that has not taken them here, such as one that took them only in an earlier run, may be refusing
    // them slowly: each that quitting cuts short counts as a log-in without a verdict.
    for (const LogIn& login : {first, second}) {
        if (login == second) ASSERT_EQ(InAnotherProcess([&] { return (Accept(second), true); }), 0);
        SCOPED_TRACE(login.sService.toStdString());
        Forget(login.account);
        for (int i = 0; i < kMax; ++i) {
            Attempt attempt = Attempt::Begin(login);
            ASSERT_TRUE(attempt.IsValid()) << i;
            PendingWork::Quitting().Cancel();
            attempt.Unanswered();
            PendingWork::Quitting() = {};
        }
        EXPECT_EQ(HoldOf(login), Hold::Unanswered);
    }
}

TEST_F(LogInRefusalsTest, AnAcceptanceOfThisProcessLetsLogInsGoTogetherAndOneFromAnEarlierRunLetsOneGoFirst) {
    ASSERT_EQ(InAnotherProcess([&] {
                  Attempt::Begin(stream).Accepted();
                  return true;
              }),
              0);
    ASSERT_TRUE(IsAccepted(stream));
    Attempt firstOfWall = Attempt::Begin(stream);
    ASSERT_TRUE(firstOfWall.IsValid());
    EXPECT_EQ(TurnOf(stream), Turn::Wait);
    Task<Attempt> waiting = Attempt::BeginAsync(stream);
    firstOfWall.Accepted();
    std::vector<Attempt> wall;
    wall.push_back(Await(std::move(waiting)));
    for (int i = 1; i < 36; ++i) wall.push_back(Attempt::Begin(stream));
    EXPECT_TRUE(std::ranges::all_of(wall, &Attempt::IsValid));
    for (Attempt& cell : wall) cell.Accepted();
}

TEST_F(LogInRefusalsTest, ForgettingAnAccountGivesItsServicesFourTriesAgainAndKeepsWhatTheyAccepted) {
    Accept(second);
    Refuse(first, kMax);
    const LogIn other = LogInOf(QUrl("http://cam.local:8081/"), "admin", "wrong");
    Refuse(other, kMax);
    Forget(first.account);
    EXPECT_EQ(RefusalsOf(first.account), 0);
    EXPECT_FALSE(IsHeldBack(stream));
    EXPECT_TRUE(IsHeldBack(other)) << "other credentials keep theirs";
    // The service that took these credentials still has: only a refusal of its own ends that.
    EXPECT_TRUE(IsAccepted(second));
    EXPECT_FALSE(IsAccepted(first));
    Refuse(first);
    Accept(first);
    EXPECT_EQ(RefusalsOf(first.account), 0);
    EXPECT_TRUE(IsAccepted(first));
    Refuse(second);
    EXPECT_FALSE(IsAccepted(second));
}

TEST_F(LogInRefusalsTest, TheProcessesOfAProfileShareOneCountAndARestartKeepsTheAcceptances) {
    Accept(second);
    Refuse(first);
    ASSERT_EQ(InAnotherProcess([&] {
                  // A process that starts later knows what the others counted, acceptances with refusals.
                  if (RefusalsOf(first.account) != 1 || !IsAccepted(second)) return false;
                  for (int i = 0; i < 2; ++i) Attempt::Begin(stream).Refused();
                  return true;
              }),
              0);
    EXPECT_EQ(RefusalsOf(first.account), 3) << "read again before each decision";
    Refuse(first);
    EXPECT_TRUE(IsHeldBack(stream));
    EXPECT_EQ(InAnotherProcess([&] { return IsHeldBack(first) && !IsHeldBack(second) && IsAccepted(second); }), 0);
    // Forgetting is for every process too, and leaves what the services accepted.
    Forget(first.account);
    EXPECT_EQ(InAnotherProcess([&] { return RefusalsOf(first.account) == 0 && IsAccepted(second); }), 0);
    // Only the keyed hash, the service and the verdicts are kept, in a file of this user's alone.
    Refuse(first);
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    Flush();
    const QByteArray stored = FileSystem::ReadFile(sFile);
    EXPECT_TRUE(stored.contains(first.account));
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_FALSE(QFile::permissions(sFile) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
}

/// Eight times, a child process refuses a log-in of its own and ends at once, as `end` has it, while the writer is at
/// work: it ends well, and the book has its refusal.
void EachChildEndsAsItsRefusalIsWritten(const std::function<void(const LogIn&)>& end) {
    for (int iRun = 0; iRun < 8; ++iRun) {
        const LogIn tried = LogInOf(QUrl("http://cam.local:8081/"), "admin", "wrong " + QString::number(iRun));
        Flush();
        const pid_t child = fork();
        if (child == 0) {
            Attempt::Begin(tried).Refused();
            end(tried);
        }
        int iStatus = 0;
        ASSERT_EQ(waitpid(child, &iStatus, 0), child);
        ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
        EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "its last write was done before it ended";
        EXPECT_EQ(RefusalsOf(tried.account), 1);
        EXPECT_EQ(QDir(Folders::Config()).entryList({".*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(LogInRefusalsTest, AProgramThatEndsAsItsVerdictIsWrittenEndsWellAndTheFileHasIt) {
    // It ends as a program does that returns from main: the static objects go, and with them what OpenSSL needs for
    // the name of the file that is written.
    EachChildEndsAsItsRefusalIsWritten([](const LogIn&) { std::exit(0); });
}

TEST_F(LogInRefusalsTest, AProgramThatEndsWithoutItsExitHandlersEndsTheWriterFirstAndLeavesNoPartOfAWrite) {
    // It ends as the app does, by _exit once everything has been finished.
    EachChildEndsAsItsRefusalIsWritten([](const LogIn& tried) {
        End();
        // Its own write, not what another process takes over from the slot that it left.
        const auto written = Store::Load(Folders::Config() + "/log-in-refusals.json", {}, 0, 0);
        _exit(written.book.contains(tried.account) ? 0 : 1);
    });
}

/// Three threads that send the password as often as the count lets them, and meet a refusal each time; the number
/// that they sent.
int ThreePathsTryAWrongPassword(const LogIn& login) {
    std::atomic<int> iSent = 0;
    std::vector<std::thread> paths;
    for (int iPath = 0; iPath < 3; ++iPath) {
        paths.emplace_back([&] {
            for (;;) {
                Attempt attempt = Attempt::Begin(login, 5s);
                if (attempt.Answer() == Turn::HeldBack) return;
                if (attempt.Answer() == Turn::Wait) {
                    std::this_thread::sleep_for(5ms);
                    continue;
                }
                ++iSent;
                std::this_thread::sleep_for(30ms);  // the camera's answer
                attempt.Refused();
            }
        });
    }
    for (std::thread& path : paths) path.join();
    return iSent;
}

TEST_F(LogInRefusalsTest, ProcessesThatTryAtOnceWithAWrongPasswordCostFourInAll) {
    // Each process has three paths on one service that try until the count stops them; the refusals of each process
    // come back through a pipe.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::vector<pid_t> children;
    for (int iProcess = 0; iProcess < 2; ++iProcess) {
        const pid_t child = fork();
        if (child == 0) {
            const char cRefused = static_cast<char>(ThreePathsTryAWrongPassword(first));
            Flush();
            _exit(::write(pipeEnds[1], &cRefused, 1) == 1 ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(pipeEnds[1]);
    int iRefused = 0;
    for (const pid_t child : children) {
        int iStatus = 0;
        waitpid(child, &iStatus, 0);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
        char cRefused = 0;
        ASSERT_EQ(::read(pipeEnds[0], &cRefused, 1), 1);
        iRefused += cRefused;
    }
    ::close(pipeEnds[0]);
    EXPECT_EQ(iRefused, kMax);
    EXPECT_TRUE(IsHeldBack(first));
}

/// Sends one wrong password in a process of its own, which is killed before the camera answers, as a window that
/// crashes or is killed by the user would be. It is reaped only when `bReap`.
pid_t KilledWithItsLogInUnderWay(const LogIn& login, int iLogIns, bool bReap, int sent) {
    Flush();  // what this one has counted is in the file
    const pid_t child = fork();
    if (child == 0) {
        std::vector<Attempt> underWay;
        for (int i = 0; i < iLogIns; ++i) {
            underWay.push_back(Attempt::Begin(login, 1h));
            if (!underWay.back().IsValid()) _exit(1);
            if (::write(sent, "x", 1) != 1) _exit(1);
        }
        ::raise(SIGKILL);
    }
    siginfo_t info{};
    // Dead, and reaped or not.
    ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | (bReap ? 0 : WNOWAIT));
    return child;
}

TEST_F(LogInRefusalsTest, ALogInUnderWayInAProcessThatIsKilledCountsAsOneWithoutAVerdict) {
    int sentEnds[2];
    ASSERT_EQ(::pipe(sentEnds), 0);
    // One process sends the wrong password and is killed before the camera refuses it; another then tries until the
    // count stops it. The camera has seen four in all.
    KilledWithItsLogInUnderWay(first, 1, true, sentEnds[1]);
    const int iSent = ThreePathsTryAWrongPassword(first);
    char sent[8];
    ::close(sentEnds[1]);
    const ssize_t iSentByTheKilled = ::read(sentEnds[0], sent, sizeof sent);
    ::close(sentEnds[0]);
    EXPECT_EQ(iSentByTheKilled + iSent, kMax);
    EXPECT_EQ(HoldOf(first), Hold::Refused) << "refusals beside the log-in without a verdict";
    // A process killed and not yet reaped holds nothing: its log-ins count as without a verdict at once, rather
    // than as under way for as long as it stays unreaped.
    ForgetAll();
    int unused[2];
    ASSERT_EQ(::pipe(unused), 0);
    for (int i = 1; i < kMax; ++i) Attempt::Begin(second).Unanswered();
    const pid_t zombie = KilledWithItsLogInUnderWay(second, 1, false, unused[1]);
    EXPECT_EQ(TurnOf(second), Turn::HeldBack) << "four without a verdict, held back rather than waiting";
    EXPECT_EQ(HoldOf(second), Hold::Unanswered);
    waitpid(zombie, nullptr, 0);
    ::close(unused[0]);
    ::close(unused[1]);
}

TEST_F(LogInRefusalsTest, ARefusalThatADeadProcessLeftInItsSlotAfterWritingItCountsOnce) {
    // A process writes a refusal to the file and is killed before it lets go of the slot that tells it; the next
    // process to look takes the slot over, and must not count that refusal again.
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    EXPECT_EQ(InAnotherProcess([&] {
                  Refuse(first);
                  const QJsonArray counted =
                      Stored(sFile)["accounts"][QString::fromLatin1(first.account)]["counted"].toArray();
                  if (counted.size() != 1) return false;
                  Store::Slots underWay;
                  if (underWay.Open(Folders::Config() + "/log-ins-under-way") != Store::Reach::Shared) return false;
                  const auto gate = underWay.Enter();
                  const Store::Place place = gate ? underWay.Take({Store::Record::State::Refused, first.account,
                                                                   first.sService, counted[0].toString().toLatin1(), 0})
                                                  : Store::Place{};
                  if (place) _exit(0);  // holding the slot, as a process killed at that moment does
                  return false;
              }),
              0);
    EXPECT_EQ(RefusalsOf(first.account), 1);
    EXPECT_EQ(Stored(sFile)["accounts"][QString::fromLatin1(first.account)][first.sService]["refused"].toInt(), 1);
}

TEST_F(LogInRefusalsTest, VerdictsOfProcessesAtOnceAreMergedAndNoneIsLost) {
    const auto verdicts = [](const QString& sUser, bool bRefuse) {
        for (int iPort = 1; iPort <= 25; ++iPort) {
            const LogIn login = LogInOf(QUrl(QString("http://cam.local:%1/").arg(iPort)), sUser, "secret");
            Attempt attempt = Attempt::Begin(login);
            // Told to wait while another process takes its place.
            while (attempt.Answer() == Turn::Wait) attempt = Attempt::Begin(login);
            if (!attempt.IsValid()) return false;
            bRefuse ? attempt.Refused() : attempt.Accepted();
        }
        return true;
    };
    std::vector<pid_t> children;
    for (const auto& [sUser, bRefuse] : {std::pair("a", true), {"b", false}, {"c", true}}) {
        const pid_t child = fork();
        if (child == 0) {
            const bool bDone = verdicts(sUser, bRefuse);
            Flush();
            _exit(bDone ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int iStatus = 0;
        waitpid(child, &iStatus, 0);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    }
    EXPECT_EQ(RefusalsOf(LogInOf(QUrl("http://cam.local/"), "a", "secret").account), kMax);
    EXPECT_EQ(RefusalsOf(LogInOf(QUrl("http://cam.local/"), "c", "secret").account), kMax);
    for (int iPort = 1; iPort <= 25; ++iPort) {
        EXPECT_TRUE(IsAccepted(LogInOf(QUrl(QString("http://cam.local:%1/").arg(iPort)), "b", "secret"))) << iPort;
    }
}

TEST_F(LogInRefusalsTest, AVerdictThatWaitsForAnotherProcessToWriteHoldsUpNothingHereAndIsUnderWayThereMeanwhile) {
    Accept(second);
    Refuse(first, kMax - 1);
    Flush();
    // Another process, stopped while it writes.
    auto stopped = std::make_unique<FileLock>(Folders::Config() + "/log-in-refusals.json.lock");
    QElapsedTimer decision;
    decision.start();
    Attempt::Begin(first).Refused();  // as an ONVIF verdict comes, on the UI thread
    EXPECT_TRUE(IsHeldBack(first));
    EXPECT_EQ(TurnOf(second), Turn::Go);
    EXPECT_TRUE(Attempt::Begin(elsewhere).IsValid());
    EXPECT_LT(decision.elapsed(), 1000) << "the verdict waited for the file";
    // Until the file has it, the other processes count it as under way.
    const pid_t child = fork();
    if (child == 0) _exit(TurnOf(first) == Turn::Wait && !IsHeldBack(first) ? 0 : 1);
    int iStatus = 0;
    waitpid(child, &iStatus, 0);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);

    stopped.reset();
    EXPECT_EQ(
        InAnotherProcess([&] { return IsHeldBack(first) && RefusalsOf(first.account) == kMax && IsAccepted(second); }),
        0);
}

TEST_F(LogInRefusalsTest, WhatALaterVersionKeepsInTheFileOutlastsTheVerdictsOfThisOne) {
    Refuse(first);
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    QJsonObject stored = Stored(sFile);
    stored["since"] = "2027-01-01";
    // What is large is not kept for ever, whoever wrote it.
    stored["padding"] = QString(1 << 16, 'x');
    QJsonObject accounts = stored["accounts"].toObject();
    QJsonObject services = accounts[QString::fromLatin1(first.account)].toObject();
    QJsonObject service = services[first.sService].toObject();
    service["last"] = 1700000000;
    QJsonObject large = services[second.sService].toObject();
    large["history"] = QString(4096, 'y');
    services[second.sService] = large;
    services[first.sService] = service;
    accounts[QString::fromLatin1(first.account)] = services;
    stored["accounts"] = accounts;
    FileSystem::ReplaceFile(sFile, QJsonDocument(stored).toJson(), FileSystem::Access::Private);

    Refuse(first);
    Accept(second);
    stored = Stored(sFile);
    EXPECT_EQ(stored["since"].toString(), "2027-01-01");
    EXPECT_FALSE(stored.contains("padding"));
    EXPECT_FALSE(
        stored["accounts"][QString::fromLatin1(first.account)][second.sService].toObject().contains("history"));
    service = stored["accounts"][QString::fromLatin1(first.account)][first.sService].toObject();
    EXPECT_EQ(service["last"].toInt(), 1700000000);
    EXPECT_EQ(service["refused"].toInt(), 2);
    EXPECT_EQ(RefusalsOf(first.account), 2);
    EXPECT_TRUE(IsAccepted(second));
    // What this version forgets goes, with what a later one kept of it; the acceptance of the other service stays.
    Forget(first.account);
    stored = Stored(sFile);
    const QJsonObject kept = stored["accounts"][QString::fromLatin1(first.account)].toObject();
    EXPECT_FALSE(kept.contains(first.sService));
    EXPECT_TRUE(kept[second.sService]["accepted"].toBool());
    EXPECT_EQ(stored["since"].toString(), "2027-01-01");
}

/// A book of so many accounts, each refused four times at one service, as the file holds it.
QByteArray BookOf(int iAccounts, qint64 iChanged) {
    QByteArray content = "{\"accounts\":{";
    for (int i = 0; i < iAccounts; ++i) {
        content += (i > 0 ? ",\"" : "\"") +
                   QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex() +
                   "\":{\"changed\":" + QByteArray::number(iChanged - i) +
                   ",\"since\":4,\"http://10.0.0.1:80\":{\"refused\":4,\"accepted\":false}}";
    }
    return content + "}}";
}

TEST_F(LogInRefusalsTest, ADamagedOrOversizedFileIsSetAsideAndCostsNoCameraItsTries) {
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    // Valid JSON, but past what is read: every account of a big camera list takes far less.
    const QByteArray oversized = "{\"accounts\": {}, \"padding\": \"" + QByteArray(17 << 20, 'x') + "\"}";
    // As an older version that kept every account ever tried may have left it: set aside by its size, unread, since
    // whoever asks the count would wait for it.
    const QByteArray manyAccounts = BookOf(100'000, QDateTime::currentSecsSinceEpoch());
    ASSERT_GT(manyAccounts.size(), 14 << 20);
    ASSERT_LT(manyAccounts.size(), 16 << 20);
    for (const QByteArray& content : {QByteArray("{\"accounts\": {"), oversized, manyAccounts}) {
        ForgetAll();
        Refuse(first, kMax);
        Flush();
        FileSystem::ReplaceFile(sFile, content);
        QElapsedTimer asking;
        asking.start();
        EXPECT_FALSE(IsHeldBack(first)) << content.size();
        EXPECT_LT(asking.elapsed(), 500) << content.size();
        Flush();
        EXPECT_TRUE(QFile::exists(sFile + ".damaged")) << content.size();
        QFile::remove(sFile + ".damaged");
        Refuse(second);
        EXPECT_EQ(RefusalsOf(second.account), 1);
        EXPECT_EQ(Stored(sFile)["accounts"].toObject().size(), 1);
    }
}

TEST_F(LogInRefusalsTest, AccountsThatNoCameraHoldsGoWhenTheFileIsWrittenOnceTheyHaveRestedADay) {
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    const LogIn tried = LogInOf(QUrl("http://cam.local:8081/"), "admin", "tried once");
    Refuse(tried);
    Refuse(first);
    Flush();
    // As if the first refusals were two days old.
    QJsonObject stored = Stored(sFile);
    QJsonObject accounts = stored["accounts"].toObject();
    for (const auto& account : {tried.account, first.account}) {
        QJsonObject entry = accounts[QString::fromLatin1(account)].toObject();
        entry["changed"] = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600;
        accounts[QString::fromLatin1(account)] = entry;
    }
    stored["accounts"] = accounts;
    FileSystem::ReplaceFile(sFile, QJsonDocument(stored).toJson());
    // Nothing goes while no camera list has told what it holds.
    Refuse(elsewhere);
    EXPECT_EQ(Stored(sFile)["accounts"].toObject().size(), 3);
    // The camera list of another process holds the first; this one's holds the other.
    const pid_t child = fork();
    if (child == 0) {
        Holds({first.account});
        ::pause();
    }
    ASSERT_TRUE(
        WaitFor([&] { return QJsonDocument(Stored(sFile)["held"].toObject()).toJson().contains(first.account); }));
    Holds({elsewhere.account});
    Refuse(stream);
    accounts = Stored(sFile)["accounts"].toObject();
    EXPECT_FALSE(accounts.contains(QString::fromLatin1(tried.account))) << "held by no camera, and at rest";
    EXPECT_TRUE(accounts.contains(QString::fromLatin1(first.account))) << "held in another process";
    EXPECT_EQ(RefusalsOf(first.account), 2);
    EXPECT_FALSE(IsHeldBack(tried));
    EXPECT_EQ(RefusalsOf(tried.account), 0);
    // What a process that has ended held is no longer held.
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    Holds({});
    const LogIn fresh = LogInOf(QUrl("http://fresh.local/"), "admin", "new");
    Refuse(fresh);
    accounts = Stored(sFile)["accounts"].toObject();
    EXPECT_TRUE(accounts.contains(QString::fromLatin1(first.account))) << "changed just now";
    EXPECT_TRUE(accounts.contains(QString::fromLatin1(fresh.account))) << "changed just now";
}

}  // namespace

TEST_F(LogInRefusalsTest, APeerStoppedWhileItHoldsTheFilesHoldsUpNoCallHereAndNoPathGoesAlone) {
    Refuse(first, 2);
    Accept(stream);
    Flush();
    const QString sUnderWay = Folders::Config() + "/log-ins-under-way";
    const QString sBookLock = Folders::Config() + "/log-in-refusals.json.lock";
    ASSERT_TRUE(QFileInfo(sUnderWay).isFile());
    // Another process takes every lock there is on both files, and is stopped.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t peer = fork();
    if (peer == 0) {
        // All but the ranges that the processes take for as long as they run, one of which is this test's.
        const int underWay = ::open(QFile::encodeName(sUnderWay).constData(), O_RDWR);
        struct flock head{};
        head.l_type = F_WRLCK;
        head.l_whence = SEEK_SET;
        head.l_len = 1024;
        struct flock places = head;
        places.l_start = 4096;
        places.l_len = 0;
        const int bookLock = ::open(QFile::encodeName(sBookLock).constData(), O_RDWR | O_CREAT, 0600);
        if (::fcntl(underWay, F_OFD_SETLK, &head) != 0 || ::fcntl(underWay, F_OFD_SETLK, &places) != 0 ||
            ::flock(bookLock, LOCK_EX) != 0) {
            _exit(1);
        }
        if (::write(ready[1], "x", 1) != 1) _exit(1);
        ::raise(SIGSTOP);
        _exit(0);
    }
    ::close(ready[1]);
    char cReady = 0;
    ASSERT_EQ(::read(ready[0], &cReady, 1), 1);
    ::close(ready[0]);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(peer), &info, WSTOPPED | WNOWAIT), 0);

    QElapsedTimer timer;
    std::chrono::milliseconds longest{0};
    const auto timed = [&](const std::function<void()>& call) {
        timer.start();
        call();
        longest = std::max(longest, std::chrono::milliseconds(timer.elapsed()));
    };
    timed([&] { EXPECT_EQ(Attempt::Begin(first).Answer(), Turn::Wait) << "cannot reach the others: waits"; });
    timed([&] { EXPECT_EQ(TurnOf(second), Turn::Wait); });
    timed([&] { EXPECT_EQ(HoldOf(first), Hold::None); });
    // Requests of an accepted session go, and their verdicts wait for the file on the writer's thread.
    timed([&] {
        Attempt keepAlive = Attempt::Begin(stream, kAttemptTimeout, Kind::Session);
        EXPECT_TRUE(keepAlive.IsValid());
        keepAlive.Accepted();
    });
    timed([&] { Holds({first.account}); });
    EXPECT_LT(longest, 100ms);
    Task<Attempt> waiting = Attempt::BeginAsync(first);
    RunFor(300ms);
    EXPECT_FALSE(waiting.isReady()) << "a path that cannot reach the shared count never goes on alone";
    // Quitting does not wait for the file for long.
    timed([&] { Flush(); });
    timed([&] { Await(PendingWork::AllDoneAsync(), 5s); });
    EXPECT_LT(longest, 2s);

    ::kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    Attempt attempt = Await(std::move(waiting));
    EXPECT_TRUE(attempt.IsValid());
    attempt.Refused();
    EXPECT_EQ(InAnotherProcess([&] {
                  return RefusalsOf(first.account) == 3 && IsAccepted(stream) &&
                         Stored(Folders::Config() + "/log-in-refusals.json")["held"].toObject().size() == 1;
              }),
              0);
}

TEST_F(LogInRefusalsTest, WhatStandsInPlaceOfAFileAndIsNoRegularFileOfOursIsSetAsideAndNeverWrittenThrough) {
    const QString sOutside = Folders::Cache() + "/another program's file";
    const QString sDangling = Folders::Cache() + "/not to be made";
    auto kinds = NotOurFiles(sOutside, sDangling);
    kinds.push_back({"folder", [](const QString& sPath) {
                         ASSERT_TRUE(QDir().mkdir(sPath));
                         FileSystem::ReplaceFile(sPath + "/inside", "kept");
                     }});
    for (const char* sName : {"log-in-refusals.json", "log-in-refusals.json.lock", "log-ins-under-way"}) {
        for (const auto& kind : kinds) {
            const std::string sCase = std::string(sName) + " as a " + kind.sWhat;
            ForgetAll();
            Flush();
            FileSystem::ReplaceFile(sOutside, "keep");
            const QString sPath = Folders::Config() + '/' + sName;
            QFile::remove(sPath);
            kind.make(sPath);
            QElapsedTimer timer;
            timer.start();
            Refuse(first);
            Refuse(stream);
            Flush();
            EXPECT_LT(timer.elapsed(), 2000) << sCase;
            EXPECT_EQ(RefusalsOf(first.account), 2) << sCase;
            EXPECT_EQ(InAnotherProcess([&] { return RefusalsOf(first.account) == 2 && TurnOf(first) == Turn::Go; }), 0)
                << sCase << ": the count is shared";
            EXPECT_EQ(FileSystem::ReadFile(sOutside), "keep") << sCase;
            EXPECT_FALSE(QFileInfo::exists(sDangling)) << sCase;
            struct stat status{};
            ASSERT_EQ(::lstat(QFile::encodeName(sPath).constData(), &status), 0) << sCase;
            EXPECT_TRUE(S_ISREG(status.st_mode)) << sCase;
            EXPECT_EQ(::lstat(QFile::encodeName(sPath + ".damaged").constData(), &status), 0) << sCase << ": set aside";
            QDir(sPath + ".damaged").removeRecursively();
            QFile::remove(sPath + ".damaged");
        }
    }
}

TEST_F(LogInRefusalsTest, ABookThatCannotBeReadJustNowIsKeptAsItIs) {
    Refuse(first, 2);
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    Flush();
    const QByteArray healthy = FileSystem::ReadFile(sFile);
    // A file whose read fails, as on a failing drive: this process's memory, which reads so from its first byte.
    ASSERT_EQ(::mount("/proc/self/mem", QFile::encodeName(sFile).constData(), nullptr, MS_BIND, nullptr), 0);
    EXPECT_THROW(Store::Load(sFile, {}, 0, 0), std::exception) << "a failed read tells nothing of the book";
    Refuse(first);
    Flush();
    EXPECT_FALSE(IsHeldBack(first)) << "what this process knows stays";
    ASSERT_EQ(::umount(QFile::encodeName(sFile).constData()), 0);
    EXPECT_FALSE(FileSystem::Exists(sFile + ".damaged"));
    EXPECT_EQ(FileSystem::ReadFile(sFile), healthy);
}

TEST_F(LogInRefusalsTest, WhatAnotherProcessHoldsIsKeptOnlyAsAListOfAccounts) {
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    // This process's write may be under way as the other one starts, and has to keep what that one holds.
    Refuse(first);
    const pid_t child = fork();
    if (child == 0) {
        Holds({first.account});
        ::pause();
    }
    QString sToken;
    ASSERT_TRUE(WaitFor([&] {
        const QJsonObject held = Stored(sFile)["held"].toObject();
        if (held.isEmpty()) return false;
        sToken = held.begin().key();
        return true;
    }));
    // Whatever another program puts in place of that process's list is not written again for ever. Each file stays
    // below the size at which it would be set aside unread.
    const struct {
        const char* sWhat;
        QJsonValue value;
    } kinds[] = {
        {"a large text", QString(400 << 10, 'x')},
        {"an object", QJsonObject{{"accounts", QJsonArray{QString::fromLatin1(first.account)}}}},
        {"a list with a large entry", QJsonArray{QString::fromLatin1(first.account), QString(400 << 10, 'y')}},
    };
    for (const auto& kind : kinds) {
        QJsonObject stored = Stored(sFile);
        QJsonObject held = stored["held"].toObject();
        held[sToken] = kind.value;
        stored["held"] = held;
        QJsonObject written = stored["written"].toObject();
        written[sToken] = QString(400 << 10, 'z');
        stored["written"] = written;
        FileSystem::ReplaceFile(sFile, QJsonDocument(stored).toJson(QJsonDocument::Compact));
        Refuse(stream);
        Flush();
        EXPECT_LT(FileSystem::ReadFile(sFile).size(), 64 << 10) << kind.sWhat;
        stored = Stored(sFile);
        EXPECT_FALSE(stored["held"].toObject().contains(sToken)) << kind.sWhat;
        EXPECT_FALSE(stored["written"][sToken].isString()) << kind.sWhat;
        EXPECT_EQ(RefusalsOf(first.account), 2) << kind.sWhat;
        ForgetAll();
        Refuse(first);
    }
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(LogInRefusalsTest, OfAFileOfFarMoreAccountsThanAreKeptThoseThatChangedLastAreRead) {
    // As an older version, which kept every account ever tried, may have left it.
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    const LogIn old = LogInOf(QUrl("http://old.local/"), "admin", "tried long ago");
    const qint64 iNow = QDateTime::currentSecsSinceEpoch();
    const auto refusedFour = [](qint64 iChanged, const QString& sService) {
        return QJsonObject{{"changed", iChanged}, {"since", 4}, {sService, QJsonObject{{"refused", 4}}}};
    };
    QJsonObject accounts;
    for (int i = 0; i < 4200; ++i) {
        accounts.insert(
            QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex()),
            refusedFour(iNow - 1000 - i, "http://10.0.0.1:80"));
    }
    accounts.insert(QString::fromLatin1(first.account), refusedFour(iNow, first.sService));
    accounts.insert(QString::fromLatin1(old.account), refusedFour(iNow - 100'000, old.sService));
    const QByteArray content = QJsonDocument(QJsonObject{{"accounts", accounts}}).toJson(QJsonDocument::Compact);
    ASSERT_GT(content.size(), 1 << 18);
    FileSystem::ReplaceFile(sFile, content);
    EXPECT_TRUE(IsHeldBack(first));
    EXPECT_FALSE(IsHeldBack(old));
    Refuse(second);
    EXPECT_TRUE(WaitFor([&] { return Stored(sFile)["accounts"].toObject().size() == 4096; }));
}

TEST_F(LogInRefusalsTest, TheUIThreadNeverWaitsForTheBookToBeReadAndWhatComesMeanwhileCountsOnce) {
    // A book near the largest that is kept, as weeks of use leave it, with three refusals of the first service.
    const qint64 iNow = QDateTime::currentSecsSinceEpoch();
    const auto refused = [](qint64 iChanged, const QString& sService, int iTimes) {
        return QJsonObject{{"changed", iChanged}, {"since", 4}, {sService, QJsonObject{{"refused", iTimes}}}};
    };
    QJsonObject accounts;
    for (int i = 0; i < 4000; ++i) {
        accounts.insert(
            QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex()),
            refused(iNow - i, "http://10.0.0.1:80", 4));
    }
    accounts.insert(QString::fromLatin1(first.account), refused(iNow, first.sService, kMax - 1));
    FileSystem::ReplaceFile(Folders::Config() + "/log-in-refusals.json",
                            QJsonDocument(QJsonObject{{"accounts", accounts}}).toJson(QJsonDocument::Compact));

    // Each read is held until the test lets it go.
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> bHeld = true;
    std::atomic<bool> bReadOnTheUIThread = false;
    OnReading([&] {
        if (std::this_thread::get_id() == ui) bReadOnTheUIThread = true;
        QElapsedTimer held;
        held.start();
        while (bHeld && held.elapsed() < 10'000) std::this_thread::sleep_for(1ms);
    });
    ReadApart();
    FreshStart::AtTestEnd([] {
        ReadApart(false);
        OnReading({});
    });

    QElapsedTimer asked;
    asked.start();
    EXPECT_EQ(Attempt::Begin(first).Answer(), Turn::Wait) << "a log-in waits for the book";
    EXPECT_EQ(HoldOf(first), Hold::None);
    Task<Attempt> waiting = Attempt::BeginAsync(first);
    RunFor(50ms);
    EXPECT_FALSE(waiting.isReady());
    EXPECT_LT(asked.elapsed(), 5000) << "the read is held for 10 s";
    EXPECT_FALSE(bReadOnTheUIThread);

    // Once the book is read, the log-in that waited goes, with the three refusals that it holds.
    bHeld = false;
    Attempt going = Await(std::move(waiting));
    EXPECT_TRUE(going.IsValid());
    EXPECT_EQ(Attempt::Begin(first).Answer(), Turn::Wait) << "one at a time at a service that refused";

    // Another process counts a refusal elsewhere; while this one reads the book again, the verdict on the log-in
    // under way comes, on the UI thread, and counts once.
    bHeld = true;
    ASSERT_EQ(InAnotherProcess([&] {
                  bHeld = false;
                  Attempt attempt = Attempt::Begin(elsewhere);
                  while (attempt.Answer() == Turn::Wait) {
                      std::this_thread::sleep_for(1ms);
                      attempt = Attempt::Begin(elsewhere);
                  }
                  attempt.Refused();
                  // Its write may take a while on a busy machine; this one has to find it in the file.
                  QElapsedTimer writing;
                  writing.start();
                  while (RefusalsOf(elsewhere.account) != 1 && writing.elapsed() < 60'000) Flush();
                  return RefusalsOf(elsewhere.account) == 1;
              }),
              0);
    asked.restart();
    going.Refused();
    EXPECT_EQ(TurnOf(first), Turn::Wait) << "the book is read again";
    EXPECT_LT(asked.elapsed(), 5000) << "the read is held for 10 s";
    EXPECT_FALSE(bReadOnTheUIThread);
    bHeld = false;
    EXPECT_TRUE(WaitFor([&] { return TurnOf(first) != Turn::Wait; }));
    EXPECT_TRUE(IsHeldBack(first));
    EXPECT_TRUE(WaitFor([&] { return RefusalsOf(first.account) == kMax; }));
    EXPECT_EQ(RefusalsOf(elsewhere.account), 1);
    EXPECT_FALSE(bReadOnTheUIThread);
}

TEST_F(LogInRefusalsTest, WhereTheFolderCannotBeWrittenTheCountKeepsToThisProcessAndSaysSoOnce) {
    QStringList notes;
    OnLog([&](const QString& sNote) { notes << sNote; });
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(Folders::Config()).constData(), "tmpfs", MS_RDONLY, nullptr), 0);
    Refuse(first, 2);
    Refuse(stream, 2);
    Flush();
    EXPECT_TRUE(IsHeldBack(first));
    EXPECT_EQ(HoldOf(stream), Hold::Refused);
    EXPECT_TRUE(Attempt::Begin(second).IsValid()) << "its own try";
    EXPECT_EQ(notes.filter("keeps to this process").size(), 1) << notes.join('\n').toStdString();
    EXPECT_EQ(notes.filter("cannot be kept").size(), 1) << notes.join('\n').toStdString();
    OnLog({});
}
