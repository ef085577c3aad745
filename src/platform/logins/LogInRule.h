#pragma once

#include <cstdint>

#include "platform/logins/LogInRefusals.h"

/// The rule of the count: from what is known of an account and one of its services, whether a request with its
/// credentials goes now, waits for a log-in under way to end, or is held back. Pure: it reads no file and no clock.
namespace LogInRefusals::Rule {

/// The first of an account's TEARDOWNs in this process, whose verdict the others follow.
enum class FirstTeardown {
    None,      ///< none is on the wire, nor was one answered just now: the next goes first
    UnderWay,  ///< it went a moment ago, and its answer is awaited
    Late,      ///< it has been on the wire longer than the others wait for it
    Answered,  ///< it was answered a moment ago, and speaks for the others
};

/// What is known when a request with credentials would go.
struct Known {
    Kind kind = Kind::LogIn;

    // The account: the host with one user name and password.
    int iRefused = 0;     ///< refusals in all, each service's since its own last acceptance
    int iUnanswered = 0;  ///< log-ins that got no verdict and still count
    int iUnsettled = 0;   ///< refused requests of accepted sessions that no log-in has settled yet
    /// Log-ins without a verdict have held the account back, and the time has come to try it again, once.
    bool bRetry = false;
    /// A service that had accepted the credentials has since refused a log-in with them: the password has changed on
    /// the device.
    bool bTurned = false;
    /// A request of an accepted session has been refused in this process, and no log-in has had a verdict since: it
    /// may be a request that the account may not make, or a changed password.
    bool bUnsettled = false;

    // The service the request goes to.
    int iOwnRefused = 0;
    int iOwnUnanswered = 0;
    int iOwnUnsettled = 0;
    bool bAccepted = false;   ///< it has accepted the credentials and not refused them since
    bool bConfirmed = false;  ///< and it did so in this process, not only in an earlier run
    /// It has left keep-alives of a method unanswered in this process, and not answered that method since.
    bool bKeepAlivesUnanswered = false;
    /// A keep-alive that has waited for its turn as long as its session can spare.
    bool bOverdue = false;

    // Log-ins under way, in every process, that have not ended.
    int iUnderWay = 0;      ///< of the account
    int iUnderWayHere = 0;  ///< of those, at this service
    /// Requests of the account's accepted sessions (`Kind::Session`, `Kind::KeepAlive`) on the wire in this process.
    int iSessionsUnderWay = 0;
    FirstTeardown firstTeardown = FirstTeardown::None;  ///< for a `Kind::Teardown`
};

struct Decision {
    Turn turn = Turn::Go;
    /// A log-in that goes takes a place among those that the account's log-ins under way share; one that takes none
    /// goes whatever is under way (a request of an accepted session, a log-in to a service that accepted in this
    /// process).
    bool bPlace = false;
    Hold hold = Hold::None;  ///< why it is held back
    bool bFirst = false;     ///< a TEARDOWN whose verdict the account's others follow
    bool bBare = false;      ///< it goes without the credentials

    bool operator==(const Decision&) const = default;
};

/// Go, wait or held back.
///
/// A request of a session that its service accepted goes and takes no place, unless the account has turned or is
/// unsettled: then it is a log-in as any other, so that a changed password meets one of them at a time. A keep-alive
/// waits while `kMax` of the account's requests are on the wire, unless its service leaves keep-alives unanswered (it
/// judges none, and those on the wire would keep the other streams waiting) or it is overdue: a session is not lost
/// for the bound.
///
/// A service that has accepted in this process, and not turned, lets its log-ins go together, whatever is refused
/// elsewhere (another camera may be behind the same address). Every other service's log-ins go one at a time, each
/// waiting for the verdict on the one before: one that was never tried, one whose acceptance is stored from an earlier
/// run or was doubted since, one that refused or gave no verdict. The first acceptance lets the rest go together.
///
/// A service that has refused the credentials itself (a log-in, or a request of a session that no log-in has settled
/// yet), or whose log-ins got no verdict, also counts the account's refusals, unsettled requests and log-ins without a
/// verdict, and those under way and on the wire, as refusals would (a password changed on the device refuses every
/// request under way): it waits where they would reach `kMax`, and is held back once they do, not counting what is
/// under way. Held back so, it is told as refused where it has refused itself, and as no answer where only its
/// log-ins without a verdict count. Where log-ins without a verdict are part of the hold,
/// one log-in goes alone when its time comes (`bRetry`), with nothing of the account under way.
///
/// A TEARDOWN goes first where none of the account is on the wire or answered just now, waits while the first is
/// awaited, and goes as it did once that was answered or has been on the wire a while; once the account has turned or
/// is unsettled, it goes without the credentials, which would only be refused again.
///
/// So a wrong password costs a device `kMax`, and at most one more for each other service of it.
Decision Decide(const Known& known);

/// Where in the keep-alive interval the `iSession`th session of an account (from 0) refreshes itself, as a fraction of
/// it in [0, 1): each takes the next of a sequence that spreads them evenly whatever their number.
double PhaseOf(std::uint32_t iSession);

}  // namespace LogInRefusals::Rule
