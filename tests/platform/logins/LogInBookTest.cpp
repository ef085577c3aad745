#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QJsonDocument>

#include "platform/logins/LogInBook.h"
#include "platform/logins/LogInRule.h"

namespace {

using namespace LogInRefusals;

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kFor = 15 * kMinute;
constexpr std::int64_t kGivenUp = 30 * kSecond;  // a log-in's time for its verdict

const LogIn kStream{"account", "rtsp://cam.local:554"};

/// What a camera answers to a log-in sent at a time: its verdict and when it comes, or nothing.
struct Answer {
    Book::Verdict verdict;
    std::int64_t iAt;
};
using Camera = std::function<std::optional<Answer>(std::int64_t iSent)>;

/// Paths that open one service's stream together and try, every few seconds, whenever the count lets them, against
/// `camera`, until each has played or `iUntil`. The log-ins sent, and when the last path began to play.
struct Opened {
    int iLogIns = 0;
    std::optional<std::int64_t> iAllPlaying;
};
Opened Open(int iPaths, const Camera& camera, std::int64_t iUntil) {
    Book::Accounts book;
    struct Path {
        std::optional<std::int64_t> iEnds;  // of its log-in under way
        Book::Verdict verdict = Book::Verdict::Unanswered;
        bool bPlaying = false;
    };
    std::vector<Path> paths(iPaths);
    bool bConfirmed = false;  // the service has accepted in this run
    Opened run;
    for (std::int64_t iNow = 0; iNow <= iUntil; iNow += kSecond) {
        for (Path& path : paths) {
            if (!path.iEnds || *path.iEnds > iNow) continue;
            Book::Take(book, kStream, Kind::LogIn, path.verdict, {}, iNow, kFor);
            path.iEnds.reset();
            path.bPlaying = path.verdict == Book::Verdict::Accepted;
            bConfirmed = bConfirmed || path.bPlaying;
        }
        if (std::ranges::all_of(paths, &Path::bPlaying)) {
            run.iAllPlaying = iNow;
            break;
        }
        if (iNow % (5 * kSecond) != 0) continue;
        for (Path& path : paths) {
            if (path.bPlaying || path.iEnds) continue;
            const auto found = book.find(kStream.account);
            Rule::Known known = Book::KnownOf(found != book.end() ? &found->second : nullptr, kStream.sService, iNow);
            known.bConfirmed = bConfirmed;
            known.iUnderWay = known.iUnderWayHere =
                static_cast<int>(std::ranges::count_if(paths, [](const Path& each) { return each.iEnds.has_value(); }));
            if (Rule::Decide(known).turn != Turn::Go) continue;
            ++run.iLogIns;
            const std::optional<Answer> answer = camera(iNow);
            const bool bInTime = answer && answer->iAt - iNow <= kGivenUp;
            path.verdict = bInTime ? answer->verdict : Book::Verdict::Unanswered;
            path.iEnds = bInTime ? answer->iAt : iNow + kGivenUp;
        }
    }
    return run;
}

TEST(LogInBook, ASlowSpellCostsOneLogInWithoutAVerdict) {
    // A recorder slow for the first 35 s after its boot, then quick; a wall of four of its streams.
    const Camera slowAtFirst = [](std::int64_t iSent) {
        return Answer{Book::Verdict::Accepted, std::max(iSent, 35 * kSecond) + 100};
    };
    const Opened run = Open(4, slowAtFirst, 2 * kMinute);
    ASSERT_TRUE(run.iAllPlaying);
    EXPECT_LE(*run.iAllPlaying, 70 * kSecond);
    EXPECT_EQ(run.iLogIns, 5) << "one given up, then one accepted, then the three others together";
}

TEST(LogInBook, ACameraThatNeverGivesAVerdictInTimeIsTriedAgainAfterWaitsThatDouble) {
    for (const auto& [sCamera, camera] : {
             std::pair<const char*, Camera>{"never answers", [](std::int64_t) { return std::nullopt; }},
             {"refuses after 31 s",
              [](std::int64_t iSent) { return Answer{Book::Verdict::Refused, iSent + 31 * kSecond}; }},
         }) {
        SCOPED_TRACE(sCamera);
        // Four one after the other, one at 15 minutes and one at 30 more; the next would go at 60 more.
        EXPECT_EQ(Open(4, camera, 60 * kMinute).iLogIns, 6);
        EXPECT_EQ(Open(4, camera, 105 * kMinute).iLogIns, 6);
        EXPECT_EQ(Open(4, camera, 110 * kMinute).iLogIns, 7);
        // The waits stop doubling at 8 hours: a few a day.
        const int iADay = Open(4, camera, 24 * 60 * kMinute).iLogIns;
        EXPECT_GE(iADay, 10);
        EXPECT_LE(iADay, 12);
    }
}

TEST(LogInBook, ALogInWithoutAVerdictCountsOnceWhenItIsToldTwice) {
    // A log-in's time runs out in the count, and a moment later its connection ends without an answer too: the same
    // attempt is told as one without a verdict twice, the first of four or the one that makes the account held back.
    for (const int iTwice : {0, kMax - 1}) {
        SCOPED_TRACE(iTwice);
        Book::Accounts book;
        for (int i = 0; i < kMax; ++i) {
            Book::Take(book, kStream, Kind::LogIn, Book::Verdict::Unanswered, QByteArray::number(i), i * kMinute, kFor);
            if (i == iTwice) {
                Book::Take(book, kStream, Kind::LogIn, Book::Verdict::Unanswered, QByteArray::number(i),
                           i * kMinute + kSecond, kFor);
            }
        }
        const Book::Account& account = book.at(kStream.account);
        EXPECT_EQ(account.unanswered.size(), static_cast<std::size_t>(kMax));
        EXPECT_EQ(account.iRounds, 0);
        EXPECT_EQ(Rule::Decide(Book::KnownOf(&account, kStream.sService, 15 * kMinute - 1)).hold, Hold::Unanswered);
        EXPECT_EQ(Rule::Decide(Book::KnownOf(&account, kStream.sService, 15 * kMinute)).turn, Turn::Go);
    }
}

TEST(LogInBook, AnAccountTriedAgainNowAndThenKeepsItsWaitAcrossARestartAndEndsItWithAVerdict) {
    Book::Accounts book;
    for (int i = 0; i < kMax; ++i) {
        Book::Take(book, kStream, Kind::LogIn, Book::Verdict::Unanswered, QByteArray::number(i), i * kMinute, kFor);
    }
    const auto decide = [&](const Book::Accounts& of, std::int64_t iNow) {
        const auto found = of.find(kStream.account);
        return Rule::Decide(Book::KnownOf(found != of.end() ? &found->second : nullptr, kStream.sService, iNow));
    };
    EXPECT_EQ(decide(book, 15 * kMinute - 1).hold, Hold::Unanswered);
    EXPECT_EQ(decide(book, 15 * kMinute).turn, Turn::Go) << "when the first of them would have had its time";
    Book::Take(book, kStream, Kind::LogIn, Book::Verdict::Unanswered, "again", 16 * kMinute, kFor);
    // The entries' own times have passed, and the file is read again in another process of this boot.
    const QJsonObject file = QJsonDocument::fromJson(Book::Encode(book, {}, "boot")).object();
    for (const auto& [sWhere, read] :
         {std::pair{"here", book}, {"read back", Book::Decode(file, "boot", 45 * kMinute, kFor, 16)}}) {
        SCOPED_TRACE(sWhere);
        EXPECT_EQ(decide(read, 46 * kMinute - 1).hold, Hold::Unanswered);
        EXPECT_EQ(decide(read, 46 * kMinute).turn, Turn::Go);
    }
    // A verdict ends the waits: the camera answers again, and the log-ins without one that have had their time count
    // no more.
    Book::Accounts refused = book;
    Book::Take(refused, kStream, Kind::LogIn, Book::Verdict::Refused, "refused", 46 * kMinute, kFor);
    EXPECT_EQ(decide(refused, 46 * kMinute), (Rule::Decision{Turn::Go, true}));
    EXPECT_EQ(Book::TotalOf(refused.at(kStream.account)), 1);
    // An acceptance ends them and what they counted.
    Book::Take(book, kStream, Kind::LogIn, Book::Verdict::Accepted, "accepted", 46 * kMinute, kFor);
    EXPECT_EQ(decide(book, 46 * kMinute), (Rule::Decision{Turn::Go, true}));
    EXPECT_TRUE(book.at(kStream.account).unanswered.empty());
}

}  // namespace
