#include "platform/LogInRule.h"

LogInRefusals::Rule::Decision LogInRefusals::Rule::Decide(const Known& known) {
    const int iOnTheWire = known.iUnderWay + known.iSessionsUnderWay;
    if (known.kind != Kind::LogIn && !known.bTurned) {
        if (known.kind == Kind::KeepAlive && iOnTheWire >= kMax) return {Turn::Wait};
        return {Turn::Go, false};
    }
    const int iCounted = known.iRefused + known.iUnanswered;
    const auto placeIf = [](bool bRoom) { return bRoom ? Decision{Turn::Go, true} : Decision{Turn::Wait}; };
    if (known.iOwnRefused > 0 || known.iOwnUnanswered > 0) {
        if (iCounted >= kMax) return {Turn::HeldBack, false, known.iUnanswered > 0 ? Hold::Unanswered : Hold::Refused};
        return placeIf(iCounted + iOnTheWire < kMax);
    }
    if (known.bAccepted && !known.bTurned) {
        if (known.bConfirmed) return {Turn::Go, false};
        return placeIf(known.iUnderWayHere == 0);
    }
    if (known.iUnderWayHere == 0) return {Turn::Go, true};
    return placeIf(known.iSince + known.iUnanswered + iOnTheWire < kMax);
}
