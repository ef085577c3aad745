#pragma once

#include "platform/LogInRefusals.h"

/// The rule of the count: from what is known of an account and one of its services, whether a request with its
/// credentials goes now, waits for a log-in under way to end, or is held back. Pure: it reads no file and no clock.
namespace LogInRefusals::Rule {

/// What is known when a request with credentials would go.
struct Known {
    Kind kind = Kind::LogIn;

    // The account: the host with one user name and password.
    int iRefused = 0;     ///< refusals in all, each service's since its own last acceptance
    int iSince = 0;       ///< refusals since the latest acceptance of any of its services
    int iUnanswered = 0;  ///< log-ins that got no verdict and still count
    /// A request of a session, or a service, that had been accepted has since been refused: the password has changed
    /// on the device.
    bool bTurned = false;

    // The service the request goes to.
    int iOwnRefused = 0;
    int iOwnUnanswered = 0;
    bool bAccepted = false;   ///< it has accepted the credentials and not refused them since
    bool bConfirmed = false;  ///< and it did so in this process, not only in an earlier run

    // Log-ins under way, in every process, that have not ended.
    int iUnderWay = 0;      ///< of the account
    int iUnderWayHere = 0;  ///< of those, at this service
    /// Requests of the account's accepted sessions (`Kind::Session`, `Kind::KeepAlive`) on the wire in this process.
    int iSessionsUnderWay = 0;
};

struct Decision {
    Turn turn = Turn::Go;
    /// A log-in that goes takes a place among those that the account's log-ins under way share; one that takes none
    /// goes whatever is under way (a request of an accepted session, a log-in to a service that accepted in this
    /// process).
    bool bPlace = false;
    Hold hold = Hold::None;  ///< why it is held back

    bool operator==(const Decision&) const = default;
};

/// Go, wait or held back.
///
/// A request of a session that its service accepted goes and takes no place, unless the account has turned: then it
/// is a log-in as any other. A keep-alive waits while `kMax` of the account's requests are on the wire. Log-ins that
/// take a place count those requests as under way: once the account has turned, they may be refused too. A service that
/// has refused the credentials itself, or whose log-ins got no verdict, is held back once refusals and log-ins without
/// a verdict reach `kMax` on the account; below that, log-ins under way count as refusals would. A service that has
/// accepted and not turned is not held back by refusals elsewhere (they may be another camera's behind the same
/// address): where it accepted in this process its log-ins go together, and where the acceptance is only stored from an
/// earlier run one goes first. Any other service (never tried, or accepted before the account turned) has its own try,
/// one at a time, and beyond it counts the refusals since the latest acceptance. So a wrong password costs a device
/// `kMax`, and at most one more for each other service of it.
Decision Decide(const Known& known);

}  // namespace LogInRefusals::Rule
