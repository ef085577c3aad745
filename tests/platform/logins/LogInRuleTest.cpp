/*
 * Feeds tables of facts about an account and a service to `Rule::Decide` and checks whether the
 * answer is to go, to wait or to be held back. Each row is a name, a `Known` that `With` builds
 * from a default one, and the expected decision; the name is printed when the row fails. The first
 * table covers log-ins, requests of sessions and keep-alives, the second teardowns. Rows pass
 * nothing to each other, but many names read on from the row above, so their order matters to a
 * reader. The last test measures how `PhaseOf` spreads keep-alives over an interval of length 1.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/logins/LogInRule.h"

namespace {

using namespace LogInRefusals;
using Rule::Decision;
using Rule::Known;

/// What is known, written as changes to nothing known.
Known With(const std::function<void(Known&)>& change) {
    // Starts from the defaults of `Known`, so a row states just what differs from them. Changing a
    // default there changes what these rows test.
    Known known;
    change(known);
    return known;
}

TEST(LogInRule, GoWaitOrHeldBack) {
    // The second value is `bPlace`: `kGo` takes one of the account's places, `kGoFree` goes
    // without taking one.
    constexpr Decision kGo{Turn::Go, true};
    constexpr Decision kGoFree{Turn::Go, false};
    constexpr Decision kWait{Turn::Wait};
    // Held back is told apart by its reason: a refusal counted for the service itself gives
    // `Refused`, while log-ins of it without a verdict and no refusal of its own give
    // `Unanswered`.
    constexpr Decision kRefused{Turn::HeldBack, false, Hold::Refused};
    constexpr Decision kUnanswered{Turn::HeldBack, false, Hold::Unanswered};
    // Rows near the limit of four add up refusals, log-ins without a verdict and what is on the
    // wire. For a service that has refused, 2 refused and 1 under way make 3, so it goes; 2 and 2
    // make 4, so it waits. Where refused and unanswered reach four by themselves, as 3 and 1 do,
    // no verdict still to come could make room, so the answer is held back and not wait.
    const struct {
        const char* sWhat;
        Known known;
        Decision expected;
    } cases[] = {
        {"nothing known", {}, kGo},
        {"a service never tried lets one log-in go at a time",
         With([](Known& k) { k.iUnderWay = k.iUnderWayHere = 1; }), kWait},
        {"log-ins under way elsewhere leave a service its own try", With([](Known& k) { k.iUnderWay = 4; }), kGo},
        {"a service that refused, after four in all", With([](Known& k) { k.iRefused = 4, k.iOwnRefused = 1; }),
         kRefused},
        {"a service that refused, with room left",
         With([](Known& k) { k.iRefused = 2, k.iOwnRefused = 2, k.iUnderWay = 1; }), kGo},
        {"and without", With([](Known& k) { k.iRefused = 2, k.iOwnRefused = 2, k.iUnderWay = 2; }), kWait},
        {"log-ins without a verdict count as refusals would",
         With([](Known& k) { k.iRefused = 1, k.iOwnRefused = 1, k.iUnanswered = 2, k.iUnderWay = 1; }), kWait},
        {"and hold back, told as refused where the service has refused beside them",
         With([](Known& k) { k.iRefused = 3, k.iOwnRefused = 3, k.iUnanswered = k.iOwnUnanswered = 1; }), kRefused},
        {"as no answer where they are all that the service has",
         With([](Known& k) { k.iUnanswered = k.iOwnUnanswered = 4; }), kUnanswered},
        {"also beside refusals of other services",
         With([](Known& k) { k.iRefused = 3, k.iUnanswered = k.iOwnUnanswered = 1; }), kUnanswered},
        {"a service that refused waits while another log-in of it is under way",
         With([](Known& k) { k.iRefused = k.iOwnRefused = 1, k.iUnderWay = k.iUnderWayHere = 1; }), kWait},
        {"held back for log-ins without a verdict, one goes alone when its time comes",
         With([](Known& k) { k.iUnanswered = k.iOwnUnanswered = 4, k.bRetry = true; }), kGo},
        {"also where a refusal elsewhere is among the four",
         With([](Known& k) { k.iRefused = 1, k.iUnanswered = k.iOwnUnanswered = 3, k.bRetry = true; }), kGo},
        {"but not beside another log-in of the account under way",
         With([](Known& k) { k.iUnanswered = k.iOwnUnanswered = 4, k.bRetry = true, k.iUnderWay = 1; }), kUnanswered},
        {"a service never tried, after four elsewhere", With([](Known& k) { k.iRefused = 4; }), kGo},
        {"its own try is one at a time", With([](Known& k) { k.iRefused = 4, k.iUnderWay = k.iUnderWayHere = 1; }),
         kWait},
        {"whatever is on the wire", With([](Known& k) { k.iUnderWay = 2, k.iSessionsUnderWay = 6; }), kGo},
        {"a service that accepted in this process lets its log-ins go together, whatever is refused elsewhere",
         With([](Known& k) {
             // The counts are far past four, 4 + 2 + 40, so it is acceptance confirmed in this
             // process that lets the log-in go, and without a place.
             k.bAccepted = k.bConfirmed = true, k.iRefused = 4, k.iUnanswered = 2, k.iUnderWay = 40,
             k.iUnderWayHere = 36;
         }),
         kGoFree},
        {"one whose acceptance is stored from an earlier run lets one go first",
         With([](Known& k) { k.bAccepted = true, k.iUnderWay = 3; }), kGo},
        {"and the others wait for its verdict",
         With([](Known& k) { k.bAccepted = true, k.iUnderWay = k.iUnderWayHere = 1; }), kWait},
        {"an accepted service whose own log-ins got no verdict is held back with the rest",
         With([](Known& k) { k.bAccepted = k.bConfirmed = true, k.iUnanswered = k.iOwnUnanswered = 4; }), kUnanswered},
        {"once the account has turned, an accepted service has its own try",
         With([](Known& k) { k.bAccepted = k.bConfirmed = k.bTurned = true, k.iRefused = 4; }), kGo},
        {"one at a time", With([](Known& k) {
             // The sum is 3 + 1 = 4, and one log-in of this service is under way as well.
             // `bTurned` takes away the free pass that `bAccepted` and `bConfirmed` would give.
             k.bAccepted = k.bConfirmed = k.bTurned = true, k.iRefused = 3, k.iUnderWay = 1, k.iUnderWayHere = 1;
         }),
         kWait},
        {"a request of an accepted session takes no place", With([](Known& k) {
             // Even four refusals of the service itself do not stop the request, as `bTurned` is
             // unset. The two rows on a turned account further down show the same kind being
             // judged as a log-in.
             k.kind = Kind::Session, k.bAccepted = true, k.iRefused = k.iOwnRefused = 4, k.iUnanswered = 4,
             k.iUnderWay = k.iUnderWayHere = 9, k.iSessionsUnderWay = 9;
         }),
         kGoFree},
        {"nor does a keep-alive, while fewer than four are on the wire",
         With([](Known& k) { k.kind = Kind::KeepAlive, k.bAccepted = true, k.iSessionsUnderWay = 2, k.iUnderWay = 1; }),
         kGoFree},
        {"which it waits for then",
         With([](Known& k) { k.kind = Kind::KeepAlive, k.bAccepted = true, k.iSessionsUnderWay = 3, k.iUnderWay = 1; }),
         kWait},
        {"unless it has waited as long as its session can spare", With([](Known& k) {
             // Eight on the wire is well past the point where a keep-alive waits (3 + 1 in the row
             // above), so the pass comes from `bOverdue` alone.
             k.kind = Kind::KeepAlive, k.bAccepted = true, k.bOverdue = true, k.iSessionsUnderWay = 8;
         }),
         kGoFree},
        {"unless its service leaves keep-alives unanswered", With([](Known& k) {
             // Not overdue this time: with the same eight on the wire, `bKeepAlivesUnanswered` is
             // what spares it the wait.
             k.kind = Kind::KeepAlive, k.bAccepted = true, k.bKeepAlivesUnanswered = true, k.iSessionsUnderWay = 8;
         }),
         kGoFree},
        {"log-ins count the requests of sessions on the wire", With([](Known& k) {
             // 1 refused, 1 log-in under way and 2 requests of sessions make 4. Without the
             // sessions the sum would be 2 and the log-in would go.
             k.bTurned = true, k.iRefused = k.iOwnRefused = 1, k.iUnderWay = 1, k.iSessionsUnderWay = 2;
         }),
         kWait},
        {"until the account has turned: then it is a log-in",
         With([](Known& k) { k.kind = Kind::Session, k.bTurned = true, k.iRefused = k.iOwnRefused = 4; }), kRefused},
        {"which takes a place",
         With([](Known& k) { k.kind = Kind::Session, k.bTurned = true, k.iRefused = k.iOwnRefused = 1; }), kGo},
    };
    for (const auto& c : cases) {
        const Decision decision = Rule::Decide(c.known);
        // The fields are compared one by one, so that a failure shows which of them differs.
        EXPECT_EQ(decision.turn, c.expected.turn) << c.sWhat;
        EXPECT_EQ(decision.bPlace, c.expected.bPlace) << c.sWhat;
        EXPECT_EQ(decision.hold, c.expected.hold) << c.sWhat;
    }
}

TEST(LogInRule, TheTeardownsOfAnAccountFollowTheVerdictOnOne) {
    constexpr Decision kFirst{.turn = Turn::Go, .bFirst = true};
    constexpr Decision kFollow{.turn = Turn::Go};
    constexpr Decision kWait{Turn::Wait};
    constexpr Decision kBare{.turn = Turn::Go, .bBare = true};
    // Builds a teardown at a service that is accepted and confirmed. `change` runs last and can
    // override these settings; it is tested first because calling an empty `std::function` throws.
    const auto teardown = [](Rule::FirstTeardown first, const std::function<void(Known&)>& change = {}) {
        return With([&](Known& k) {
            k.kind = Kind::Teardown, k.bAccepted = k.bConfirmed = true, k.firstTeardown = first;
            if (change) change(k);
        });
    };
    // Two orders of precedence show here. A first teardown under way makes the others wait even
    // when the account has turned, and a turned or unsettled account makes a teardown go bare even
    // where it would otherwise go first or follow.
    const struct {
        const char* sWhat;
        Known known;
        Decision expected;
    } cases[] = {
        {"none on the wire: it goes first", teardown(Rule::FirstTeardown::None), kFirst},
        {"whatever else of the account is on the wire",
         teardown(Rule::FirstTeardown::None, [](Known& k) { k.iSessionsUnderWay = 40, k.iUnderWay = 4; }), kFirst},
        {"the others wait for its answer a moment", teardown(Rule::FirstTeardown::UnderWay), kWait},
        {"and then go as it did", teardown(Rule::FirstTeardown::Late), kFollow},
        {"answered, it speaks for them", teardown(Rule::FirstTeardown::Answered), kFollow},
        {"once the account has turned, they go without the credentials",
         teardown(Rule::FirstTeardown::None, [](Known& k) { k.bTurned = true, k.iRefused = k.iOwnRefused = 4; }),
         kBare},
        {"or while a refused request of a session awaits its settling",
         teardown(Rule::FirstTeardown::Answered, [](Known& k) { k.bUnsettled = true; }), kBare},
        {"but still wait for the first", teardown(Rule::FirstTeardown::UnderWay, [](Known& k) { k.bTurned = true; }),
         kWait},
    };
    for (const auto& c : cases) EXPECT_EQ(Rule::Decide(c.known), c.expected) << c.sWhat;
}

TEST(LogInRule, SpreadsTheKeepAlivesOfAnAccountsSessionsOverTheirInterval) {
    // The first session starts at the beginning of the interval, which anchors the sequence.
    EXPECT_EQ(Rule::PhaseOf(0), 0.0);
    // However many sessions there are, no two of them are close together, nor is a long part of the interval empty.
    for (const std::uint32_t iSessions : {2u, 3u, 9u, 36u, 100u}) {
        std::vector<double> phases;
        // `PhaseOf` gets the index and not the number of sessions, so a session keeps its phase
        // when others are added, and each beginning of the sequence has to be well spread by
        // itself.
        for (std::uint32_t i = 0; i < iSessions; ++i) phases.push_back(Rule::PhaseOf(i));
        std::ranges::sort(phases);
        // The interval repeats, so the gap from the last phase round to the first counts too.
        // Adding the first phase once more, one interval later, makes it an ordinary neighbour.
        phases.push_back(phases.front() + 1);
        double fShortest = 1;
        double fLongest = 0;
        for (std::size_t i = 1; i < phases.size(); ++i) {
            // Looks at `i - 1` so that the entry added above, which is 1 or more, is left out of
            // the range check.
            ASSERT_GE(phases[i - 1], 0.0);
            ASSERT_LT(phases[i - 1], 1.0);
            fShortest = std::min(fShortest, phases[i] - phases[i - 1]);
            fLongest = std::max(fLongest, phases[i] - phases[i - 1]);
        }
        // An even spread would give gaps of 1 / `iSessions`. For 100 sessions that is 0.01, and
        // gaps between 0.004 and 0.015 pass.
        EXPECT_GT(fShortest, 0.4 / iSessions) << iSessions;
        EXPECT_LT(fLongest, 1.5 / iSessions) << iSessions;
    }
}

}  // namespace
