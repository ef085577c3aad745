#include <gtest/gtest.h>

#include "platform/logins/LogInRule.h"

namespace {

using namespace LogInRefusals;
using Rule::Decision;
using Rule::Known;

/// What is known, written as changes to nothing known.
Known With(const std::function<void(Known&)>& change) {
    Known known;
    change(known);
    return known;
}

TEST(LogInRule, GoWaitOrHeldBack) {
    constexpr Decision kGo{Turn::Go, true};
    constexpr Decision kGoFree{Turn::Go, false};
    constexpr Decision kWait{Turn::Wait};
    constexpr Decision kRefused{Turn::HeldBack, false, Hold::Refused};
    constexpr Decision kUnanswered{Turn::HeldBack, false, Hold::Unanswered};
    const struct {
        const char* sWhat;
        Known known;
        Decision expected;
    } cases[] = {
        {"nothing known", {}, kGo},
        {"a service never tried lets one log-in go at a time",
         With([](Known& k) { k.iUnderWay = k.iUnderWayHere = 1; }), kWait},
        {"log-ins under way elsewhere leave a service its own try", With([](Known& k) { k.iUnderWay = 4; }), kGo},
        {"a service that refused, after four in all",
         With([](Known& k) { k.iRefused = 4, k.iSince = 4, k.iOwnRefused = 1; }), kRefused},
        {"a service that refused, with room left",
         With([](Known& k) { k.iRefused = 2, k.iSince = 2, k.iOwnRefused = 2, k.iUnderWay = 1; }), kGo},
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
        {"a service never tried, after four elsewhere", With([](Known& k) { k.iRefused = k.iSince = 4; }), kGo},
        {"its own try is one at a time",
         With([](Known& k) { k.iRefused = k.iSince = 4, k.iUnderWay = k.iUnderWayHere = 1; }), kWait},
        {"whatever is on the wire", With([](Known& k) { k.iUnderWay = 2, k.iSessionsUnderWay = 6; }), kGo},
        {"a service that accepted in this process lets its log-ins go together, whatever is refused elsewhere",
         With([](Known& k) {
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
        {"one at a time", With([](Known& k) {
             k.bAccepted = k.bConfirmed = k.bTurned = true, k.iRefused = k.iSince = 3, k.iUnderWay = 1,
             k.iUnderWayHere = 1;
         }),
         kWait},
        {"a request of an accepted session takes no place", With([](Known& k) {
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
        {"unless its service leaves keep-alives unanswered", With([](Known& k) {
             k.kind = Kind::KeepAlive, k.bAccepted = true, k.bKeepAlivesUnanswered = true, k.iSessionsUnderWay = 8;
         }),
         kGoFree},
        {"log-ins count the requests of sessions on the wire", With([](Known& k) {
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
    for (const auto& c : cases) {
        const Decision decision = Rule::Decide(c.known);
        EXPECT_EQ(decision.turn, c.expected.turn) << c.sWhat;
        EXPECT_EQ(decision.bPlace, c.expected.bPlace) << c.sWhat;
        EXPECT_EQ(decision.hold, c.expected.hold) << c.sWhat;
    }
}

}  // namespace
