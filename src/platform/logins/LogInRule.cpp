#include "platform/logins/LogInRule.h"

#include <cmath>

LogInRefusals::Rule::Decision LogInRefusals::Rule::Decide(const Known& known) {
    const int iOnTheWire = known.iUnderWay + known.iSessionsUnderWay;
    // The account's TEARDOWNs follow the verdict on one of them, waiting a moment for it: a wall closed as the
    // password changed on a recorder that keeps its sessions would otherwise have every one refused.
    if (known.kind == Kind::Teardown) {
        if (known.firstTeardown == FirstTeardown::UnderWay) return {Turn::Wait};
        if (known.bTurned || known.bUnsettled) return {.turn = Turn::Go, .bBare = true};
        return {.turn = Turn::Go, .bFirst = known.firstTeardown == FirstTeardown::None};
    }
    // A request of a session that its service accepted: the camera judged its credentials at the log-in.
    if (known.kind != Kind::LogIn && !known.bTurned && !known.bUnsettled) {
        const bool bBounded = known.kind == Kind::KeepAlive && !known.bKeepAlivesUnanswered && !known.bOverdue;
        if (bBounded && iOnTheWire >= kMax) return {Turn::Wait};
        return {Turn::Go, false};
    }
    // Until its service has taken the credentials in this process, one log-in waits for the verdict on another: a
    // slow spell costs one log-in without a verdict, not one for each path that opens at once.
    const Decision alone = known.iUnderWayHere == 0 ? Decision{Turn::Go, true} : Decision{Turn::Wait};
    if (known.iOwnRefused > 0 || known.iOwnUnanswered > 0 || known.iOwnUnsettled > 0) {
        const int iCounted = known.iRefused + known.iUnanswered + known.iUnsettled;
        if (iCounted >= kMax) {
            // Log-ins without a verdict among them: now and then one goes alone, so that a recorder that stalled
            // comes back by itself.
            if (known.bRetry && known.iUnderWay == 0) return {Turn::Go, true};
            const bool bRefused = known.iOwnRefused > 0 || known.iOwnUnsettled > 0;
            return {Turn::HeldBack, false, bRefused ? Hold::Refused : Hold::Unanswered};
        }
        // What is under way may be refused too.
        if (iCounted + iOnTheWire >= kMax) return {Turn::Wait};
        return alone;
    }
    if (known.bAccepted && !known.bTurned && known.bConfirmed) return {Turn::Go, false};
    // Never tried, accepted only in an earlier run, or accepted before the account turned: its own try, whatever
    // has been refused elsewhere (another camera may be behind the same address).
    return alone;
}

double LogInRefusals::Rule::PhaseOf(std::uint32_t iSession) {
    constexpr double kGoldenSection = 0.6180339887498949;
    const double fPhase = iSession * kGoldenSection;
    return fPhase - std::floor(fPhase);
}
