#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/LogInRefusals.h"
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

TEST_F(LogInRefusalsTest, FourRefusalsInAllHoldBackEveryServiceOfTheAccountThatHasNotAccepted) {
    Refuse(first, 2);
    Refuse(stream);
    EXPECT_EQ(RefusedOf(first.account), 3);
    EXPECT_FALSE(IsHeldBack(second));
    Refuse(second);
    EXPECT_EQ(RefusedOf(first.account), kMax);
    for (const LogIn& login : {first, second, stream}) {
        EXPECT_TRUE(IsHeldBack(login)) << login.sService.toStdString();
        EXPECT_FALSE(Attempt::Begin(login).IsValid()) << login.sService.toStdString();
    }
    EXPECT_FALSE(IsHeldBack(elsewhere));
    EXPECT_TRUE(Attempt::Begin(elsewhere).IsValid());
    // An empty log-in counts nothing and is never held back.
    Attempt none = Attempt::Begin({});
    EXPECT_TRUE(none.IsValid());
    none.Refused();
    EXPECT_FALSE(IsHeldBack({}));
}

TEST_F(LogInRefusalsTest, AServiceThatHasAcceptedIsNotHeldBackByRefusalsElsewhere) {
    Accept(second);
    Refuse(first, kMax);
    EXPECT_TRUE(IsHeldBack(first));
    EXPECT_TRUE(IsHeldBack(stream));
    EXPECT_TRUE(IsAccepted(second));
    EXPECT_FALSE(IsHeldBack(second));
    EXPECT_TRUE(Attempt::Begin(second).IsValid());
    // Its acceptance clears only its own refusals.
    Accept(second);
    EXPECT_EQ(RefusedOf(first.account), kMax);
    EXPECT_TRUE(IsHeldBack(first));
}

TEST_F(LogInRefusalsTest, ARefusalEndsAnAcceptance) {
    Accept(second);
    Refuse(first, 3);
    Refuse(second);
    EXPECT_FALSE(IsAccepted(second));
    EXPECT_TRUE(IsHeldBack(second));
    EXPECT_EQ(RefusedOf(first.account), kMax);
    // Spending a log-in ends its acceptance too.
    ForgetAll();
    Accept(stream);
    Spend(stream);
    EXPECT_FALSE(IsAccepted(stream));
    EXPECT_TRUE(IsHeldBack(stream));
    EXPECT_TRUE(IsHeldBack(first));
}

TEST_F(LogInRefusalsTest, AnAcceptanceClearsOnlyItsOwnService) {
    Refuse(first, 2);
    Refuse(second);
    Accept(second);
    EXPECT_EQ(RefusedOf(first.account), 2);
    EXPECT_TRUE(IsAccepted(second));
    EXPECT_FALSE(IsAccepted(first));
    Refuse(stream);
    Accept(stream);
    EXPECT_EQ(RefusedOf(first.account), 2);
    Refuse(stream, 2);
    EXPECT_TRUE(IsHeldBack(first));
    EXPECT_TRUE(IsHeldBack(stream));
    EXPECT_FALSE(IsHeldBack(second));
}

TEST_F(LogInRefusalsTest, AnAttemptDroppedWithoutAVerdictNeitherCountsNorClears) {
    Refuse(first, 2);
    Accept(second);
    {
        Attempt dropped = Attempt::Begin(first);
        ASSERT_TRUE(dropped.IsValid());
        Attempt moved = std::move(dropped);
        EXPECT_FALSE(dropped.IsValid());
    }
    {
        Attempt dropped = Attempt::Begin(second);
        Refuse(stream);  // under way together with it
    }
    EXPECT_EQ(RefusedOf(first.account), 3);
    EXPECT_TRUE(IsAccepted(second));
    EXPECT_TRUE(Attempt::Begin(first).IsValid()) << "none is under way any more";
    // The attempts have ended: one of an account that another account's refusals do not touch may begin.
    EXPECT_TRUE(Attempt::Begin(elsewhere).IsValid());
}

TEST_F(LogInRefusalsTest, AttemptsUnderWayCountOnceAFirstRefusalIsKnown) {
    std::vector<Attempt> underWay;
    // Before a first refusal a path that cannot wait is not held back, however many are under way.
    for (int i = 0; i < kMax + 1; ++i) underWay.push_back(Attempt::Begin(first));
    EXPECT_TRUE(std::ranges::all_of(underWay, &Attempt::IsValid));
    // One that can wait does wait for room, and takes it when one ends.
    Task<Attempt> waiting = Attempt::BeginAsync(second);
    RunFor(200ms);
    EXPECT_FALSE(waiting.isReady());
    underWay[0].Refused();
    for (int i = 1; i < kMax + 1; ++i) underWay[i] = {};
    Attempt taken = Await(std::move(waiting));
    EXPECT_TRUE(taken.IsValid());
    // After it, three refusals left: the second attempt under way fills them with those of the others.
    Attempt a = Attempt::Begin(first);
    Attempt b = Attempt::Begin(stream);
    EXPECT_TRUE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
    EXPECT_FALSE(Attempt::Begin(first).IsValid()) << "1 refused and 3 under way";
    a.Refused();
    b = {};
    taken = {};
    EXPECT_TRUE(Attempt::Begin(first).IsValid()) << "2 refused";
    // A service that has accepted is not kept waiting by those under way elsewhere.
    Accept(second);
    std::vector<Attempt> more;
    for (int i = 0; i < 2; ++i) more.push_back(Attempt::Begin(stream));
    EXPECT_TRUE(Await(Attempt::BeginAsync(second), 1s).IsValid());
}

TEST_F(LogInRefusalsTest, ForgettingAnAccountGivesItsServicesFourTriesAgainAndKeepsWhatTheyAccepted) {
    Accept(second);
    Refuse(first, kMax);
    const LogIn other = LogInOf(QUrl("http://cam.local:8081/"), "admin", "wrong");
    Refuse(other, kMax);
    int iHeard = 0;
    OnCounted([&] { ++iHeard; });
    Forget(first.account);
    EXPECT_EQ(RefusedOf(first.account), 0);
    EXPECT_FALSE(IsHeldBack(stream));
    EXPECT_TRUE(IsHeldBack(other)) << "other credentials keep theirs";
    // The service that took these credentials still has: only a refusal of its own ends that.
    EXPECT_TRUE(IsAccepted(second));
    EXPECT_FALSE(IsAccepted(first));
    Refuse(first);
    Accept(first);
    Accept(first);  // nothing left to clear, but the service has accepted already
    EXPECT_EQ(iHeard, 2);
    OnCounted({});
    Refuse(second);
    EXPECT_FALSE(IsAccepted(second));
}

/// Runs `work` in a process of its own, as a window opened with --new-window or the tile-update task would, and
/// gives its exit code.
int InAnotherProcess(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int iStatus = 0;
    waitpid(child, &iStatus, 0);
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

TEST_F(LogInRefusalsTest, TheProcessesOfAProfileShareOneCountAndARestartKeepsTheAcceptances) {
    Accept(second);
    Refuse(first);
    ASSERT_EQ(InAnotherProcess([&] {
                  // A process that starts later knows what the others counted, acceptances with refusals.
                  if (RefusedOf(first.account) != 1 || !IsAccepted(second)) return false;
                  for (int i = 0; i < 2; ++i) Attempt::Begin(stream).Refused();
                  return true;
              }),
              0);
    EXPECT_EQ(RefusedOf(first.account), 3) << "read again before each decision";
    Refuse(first);
    EXPECT_TRUE(IsHeldBack(stream));
    EXPECT_EQ(InAnotherProcess([&] { return IsHeldBack(first) && !IsHeldBack(second) && IsAccepted(second); }), 0);
    // Forgetting is for every process too, and leaves what the services accepted.
    Forget(first.account);
    EXPECT_EQ(InAnotherProcess([&] { return RefusedOf(first.account) == 0 && IsAccepted(second); }), 0);
    // Only the keyed hash, the service and the verdicts are kept, in a file of this user's alone.
    Refuse(first);
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    const QByteArray stored = FileSystem::ReadFile(sFile);
    EXPECT_TRUE(stored.contains(first.account));
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_FALSE(QFile::permissions(sFile) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(LogInRefusalsTest, VerdictsOfProcessesAtOnceAreMergedAndNoneIsLost) {
    const auto verdicts = [](const QString& sUser, bool bRefuse) {
        for (int iPort = 1; iPort <= 25; ++iPort) {
            const LogIn login = LogInOf(QUrl(QString("http://cam.local:%1/").arg(iPort)), sUser, "secret");
            Attempt attempt = Attempt::Begin(login);
            bRefuse ? attempt.Refused() : attempt.Accepted();
        }
        return true;
    };
    std::vector<pid_t> children;
    for (const auto& [sUser, bRefuse] : {std::pair("a", true), {"b", false}, {"c", true}}) {
        const pid_t child = fork();
        if (child == 0) _exit(verdicts(sUser, bRefuse) ? 0 : 1);
        children.push_back(child);
    }
    for (const pid_t child : children) waitpid(child, nullptr, 0);
    EXPECT_EQ(RefusedOf(LogInOf(QUrl("http://cam.local/"), "a", "secret").account), kMax);
    EXPECT_EQ(RefusedOf(LogInOf(QUrl("http://cam.local/"), "c", "secret").account), kMax);
    for (int iPort = 1; iPort <= 25; ++iPort) {
        EXPECT_TRUE(IsAccepted(LogInOf(QUrl(QString("http://cam.local:%1/").arg(iPort)), "b", "secret"))) << iPort;
    }
}

TEST_F(LogInRefusalsTest, AVerdictThatWaitsForAnotherProcessToWriteHoldsUpNoDecisionOfThisOne) {
    Accept(second);
    Refuse(first, kMax - 1);
    // Another process, stopped while it writes.
    auto stopped = std::make_unique<FileLock>(Folders::Config() + "/log-in-refusals.json.lock");
    std::thread stream([&] { Attempt::Begin(first).Refused(); });
    std::this_thread::sleep_for(300ms);  // the stream's verdict waits for the file

    std::thread resumed([&] {
        std::this_thread::sleep_for(3s);
        stopped.reset();
    });
    QElapsedTimer decision;
    decision.start();
    EXPECT_FALSE(IsHeldBack(second));
    EXPECT_TRUE(Attempt::Begin(second).IsValid());
    EXPECT_FALSE(Attempt::Begin(first).IsValid()) << "the last refusal is still on its way to the file";
    EXPECT_LT(decision.elapsed(), 1000) << "the UI thread waited for a stream's write";
    resumed.join();
    stream.join();
    EXPECT_TRUE(IsHeldBack(first));
    EXPECT_EQ(InAnotherProcess([&] { return RefusedOf(first.account) == kMax && IsAccepted(second); }), 0);
}

TEST_F(LogInRefusalsTest, WhatALaterVersionKeepsInTheFileOutlastsTheVerdictsOfThisOne) {
    Refuse(first);
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    QJsonObject stored = QJsonDocument::fromJson(FileSystem::ReadFile(sFile)).object();
    stored["since"] = "2027-01-01";
    QJsonObject accounts = stored["accounts"].toObject();
    QJsonObject services = accounts[QString::fromLatin1(first.account)].toObject();
    QJsonObject service = services[first.sService].toObject();
    service["last"] = 1700000000;
    services[first.sService] = service;
    accounts[QString::fromLatin1(first.account)] = services;
    stored["accounts"] = accounts;
    FileSystem::ReplaceFile(sFile, QJsonDocument(stored).toJson(), FileSystem::Access::Private);

    Refuse(first);
    Accept(second);
    stored = QJsonDocument::fromJson(FileSystem::ReadFile(sFile)).object();
    EXPECT_EQ(stored["since"].toString(), "2027-01-01");
    service = stored["accounts"][QString::fromLatin1(first.account)][first.sService].toObject();
    EXPECT_EQ(service["last"].toInt(), 1700000000);
    EXPECT_EQ(service["refused"].toInt(), 2);
    EXPECT_EQ(RefusedOf(first.account), 2);
    EXPECT_TRUE(IsAccepted(second));
    // What this version forgets goes, with what a later one kept of it; the acceptance of the other service stays.
    Forget(first.account);
    stored = QJsonDocument::fromJson(FileSystem::ReadFile(sFile)).object();
    const QJsonObject kept = stored["accounts"][QString::fromLatin1(first.account)].toObject();
    EXPECT_FALSE(kept.contains(first.sService));
    EXPECT_TRUE(kept[second.sService]["accepted"].toBool());
    EXPECT_EQ(stored["since"].toString(), "2027-01-01");
}

TEST_F(LogInRefusalsTest, ADamagedFileIsSetAsideAndCostsNoCameraItsTries) {
    Refuse(first, kMax);
    FileSystem::ReplaceFile(Folders::Config() + "/log-in-refusals.json", "{\"accounts\": {");
    EXPECT_FALSE(IsHeldBack(first));
    Refuse(second);
    EXPECT_EQ(RefusedOf(second.account), 1);
}

}  // namespace
