/*
 * Runs a table of situations through Rule::Decide and compares the turn, the place and the hold of
 * each decision. A row is a Known built by With, so it spells out only what differs from nothing
 * known. Many descriptions continue the sentence of the row above, so moving or inserting a row
 * can change what its neighbours say.
 */
#include <gtest/gtest.h>

#include "platform/LogInRule.h"

namespace {

using namespace LogInRefusals;
using Rule::Decision;
using Rule::Known;

/// What is known, written as changes to nothing known.
Known With(const std::function<void(Known&)>& change) {
    // Starts from the same defaults as the empty braces of the first row, so a field that a row
    // leaves out has its default value.
    Known known;
    change(known);
    return known;
}

TEST(LogInRule, GoWaitOrHeldBack) {
    // Both go at once and differ only in bPlace: whether the attempt takes one of the four places
    // that later decisions count.
    constexpr Decision kGo{Turn::Go, true};
    constexpr Decision kGoFree{Turn::Go, false};
    constexpr Decision kWait{Turn::Wait};
    // The same turn with different reasons. One log-in without a verdict among the four is enough
    // for Unanswered: 3 refused and 1 unanswered give kUnanswered, not kRefused.
    constexpr Decision kRefused{Turn::HeldBack, false, Hold::Refused};
    constexpr Decision kUnanswered{Turn::HeldBack, false, Hold::Unanswered};
    const struct {
        const char* sWhat;
        // In these rows the narrower counts are part of the wider ones and must not exceed them:
        // iUnderWayHere of iUnderWay, iOwnRefused and iSince of iRefused, iOwnUnanswered of
        // iUnanswered. Four under way with iUnderWayHere at 0 are therefore all at other services.
        Known known;
        Decision expected;
    } cases[] = {
        {"nothing known", {}, kGo},
        {"three under way leave room", With([](Known& k) { k.iUnderWay = k.iUnderWayHere = 3; }), kGo},
        {"four under way fill it", With([](Known& k) { k.iUnderWay = k.iUnderWayHere = 4; }), kWait},
        {"four under way elsewhere leave a service its own try", With([](Known& k) { k.iUnderWay = 4; }), kGo},
        {"a service that refused, after four in all",
         With([](Known& k) { k.iRefused = 4, k.iSince = 4, k.iOwnRefused = 1; }), kRefused},
        {"a service that refused, with room left",
         With([](Known& k) { k.iRefused = 2, k.iSince = 2, k.iOwnRefused = 2, k.iUnderWay = 1; }), kGo},
        {"and without", With([](Known& k) { k.iRefused = 2, k.iOwnRefused = 2, k.iUnderWay = 2; }), kWait},
        {"log-ins without a verdict count as refusals would",
         With([](Known& k) { k.iRefused = 1, k.iOwnRefused = 1, k.iUnanswered = 2, k.iUnderWay = 1; }), kWait},
        {"and hold back, told as no answer, where they are part of the four",
         With([](Known& k) { k.iRefused = 3, k.iOwnRefused = 3, k.iUnanswered = 1; }), kUnanswered},
        {"as where they are all of it", With([](Known& k) { k.iUnanswered = k.iOwnUnanswered = 4; }), kUnanswered},
        {"a service never tried, after four elsewhere", With([](Known& k) { k.iRefused = k.iSince = 4; }), kGo},
        {"its own try is one at a time",
         With([](Known& k) { k.iRefused = k.iSince = 4, k.iUnderWay = k.iUnderWayHere = 1; }), kWait},
        {"beyond it, refusals before the latest acceptance do not count",
         With([](Known& k) { k.iRefused = 4, k.iUnderWay = k.iUnderWayHere = 3; }), kGo},
        {"but log-ins without a verdict do",
         With([](Known& k) { k.iUnanswered = 2, k.iUnderWay = k.iUnderWayHere = 2; }), kWait},
        {"a service that accepted in this process lets its log-ins go together, whatever is refused elsewhere",
         With([](Known& k) {
             // Every limit is passed here: 4 refused, 2 unanswered and 40 under way, 4 of them
             // elsewhere. bConfirmed is what lets the log-in go regardless; with bAccepted alone,
             // as in the next rows, a single one under way here makes others wait.
             k.bAccepted = k.bConfirmed = true, k.iRefused = k.iSince = 4, k.iUnanswered = 2, k.iUnderWay = 40,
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
         With([](Known& k) { k.bAccepted = k.bConfirmed = k.bTurned = true, k.iRefused = k.iSince = 4; }), kGo},
        {"and beyond it counts the refusals since the latest acceptance", With([](Known& k) {
             // The own try is taken by the one under way here, so the sum decides: 3 refusals
             // since the acceptance and 1 under way make 4. In the row above nothing is under way
             // here, and the log-in goes in spite of 4 refusals.
             k.bAccepted = k.bConfirmed = k.bTurned = true, k.iRefused = k.iSince = 3, k.iUnderWay = 1,
             k.iUnderWayHere = 1;
         }),
         kWait},
        {"a request of an accepted session takes no place", With([](Known& k) {
             // Refusals, unanswered log-ins and attempts under way are all at four or more, yet a
             // session's request goes and takes no place, because the service has accepted and the
             // account has not turned.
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
        {"log-ins count the requests of sessions on the wire", With([](Known& k) {
             // 1 refused, 1 under way and 2 session requests fill the four. The service has a
             // refusal of its own, so it has no first try to fall back on.
             k.bTurned = true, k.iRefused = k.iSince = k.iOwnRefused = 1, k.iUnderWay = 1, k.iSessionsUnderWay = 2;
         }),
         kWait},
        {"until the account has turned: then it is a log-in",
         With([](Known& k) { k.kind = Kind::Session, k.bTurned = true, k.iRefused = k.iSince = k.iOwnRefused = 4; }),
         kRefused},
        {"which takes a place",
         With([](Known& k) { k.kind = Kind::Session, k.bTurned = true, k.iRefused = k.iSince = k.iOwnRefused = 1; }),
         kGo},
    };
    // These are expectations and not assertions, so one wrong row does not hide those after it.
    // The hold is compared for Go and Wait too, where it must keep its default.
    for (const auto& c : cases) {
        const Decision decision = Rule::Decide(c.known);
        EXPECT_EQ(decision.turn, c.expected.turn) << c.sWhat;
        EXPECT_EQ(decision.bPlace, c.expected.bPlace) << c.sWhat;
        EXPECT_EQ(decision.hold, c.expected.hold) << c.sWhat;
    }
}

}  // namespace
