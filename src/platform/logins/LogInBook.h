#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "platform/logins/LogInRefusals.h"
#include "platform/logins/LogInRule.h"

/// The verdicts that the services of each account have given, as log-in-refusals.json keeps them. Data only: the
/// store reads and writes it, the count changes it.
namespace LogInRefusals::Book {

/// What one service has made of an account's credentials.
struct Service {
    int iRefused = 0;        ///< since its last acceptance
    bool bAccepted = false;  ///< it has taken them, and not refused them since

    bool operator==(const Service&) const = default;
};

/// A log-in whose credentials went and that got no verdict: it counts as a refusal would until `iUntil`, or, while its
/// account is tried again now and then, until a verdict.
struct Unanswered {
    QString sService;
    QByteArray id;            ///< of its attempt, so that a late verdict takes its place
    std::int64_t iUntil = 0;  ///< on the boot clock, in milliseconds
    /// A request of an accepted session, whose connection ended before its answer: it counts nothing until the account
    /// turns, and then as a refusal, since the camera may have refused it as the password changed.
    bool bSession = false;
    /// Such a request that the camera refused, until a log-in settles what it meant: it counts as a refusal would, and
    /// as one once a refused log-in turns the account; an acceptance of its service ends it.
    bool bRefused = false;

    bool operator==(const Unanswered&) const = default;
};

/// What the services of one account have made of its credentials.
struct Account {
    std::map<QString, Service> services;
    /// Since the latest acceptance of any of its services, one that had accepted has refused a log-in: the password
    /// has changed on the device.
    bool bTurned = false;
    std::vector<Unanswered> unanswered;  ///< oldest first
    /// Once log-ins without a verdict hold the account back, it is tried again, one log-in alone, at `iRetryAt` (boot
    /// clock, ms; 0 while they do not), and each try that gets no verdict either doubles the wait: `iRounds` such tries
    /// in a row. Its log-ins without a verdict count until a verdict meanwhile.
    std::int64_t iRetryAt = 0;
    int iRounds = 0;
    std::vector<QByteArray> counted;  ///< the latest refused attempts, so that none counts twice
    qint64 iChanged = 0;              ///< when a verdict last changed it, in seconds since the epoch

    bool empty() const { return services.empty() && unanswered.empty(); }
    /// The verdicts alike, whenever they came.
    bool operator==(const Account& other) const {
        return services == other.services && bTurned == other.bTurned && unanswered == other.unanswered &&
               counted == other.counted && iRetryAt == other.iRetryAt && iRounds == other.iRounds;
    }
};

using Accounts = std::map<QByteArray, Account>;

/// Far more log-ins without a verdict than the count needs to hold an account back; those of sessions go first, then
/// older ones.
inline constexpr int kMostUnanswered = 16;
/// Refused attempts remembered by their ids, so that a verdict taken twice (by its process, and again from its slot
/// by another once the first died) counts once.
inline constexpr int kMostCounted = 8;
/// Services of one account that the book keeps.
inline constexpr int kMostServices = 64;
/// Doublings of the wait before an account held back for log-ins without a verdict is tried again: 15 minutes become
/// at most 8 hours, so a camera that never answers still gets a few log-ins a day, and one that stalled comes back.
inline constexpr int kMostRounds = 5;

/// The refusals of an account in all, each service's since its own last acceptance.
int TotalOf(const Account& account);
Service ServiceIn(const Account* account, const QString& sService);

/// What is known of a log-in's account and service at `iNow` (boot clock, ms), for the rule.
Rule::Known KnownOf(const Account* account, const QString& sService, std::int64_t iNow);

/// Takes a verdict on a request with credentials (`kind` as it went) into the book at `iNow` (boot clock, ms). `id`
/// names its attempt: a verdict takes the place of what the same attempt left when it had no answer by its time-out.
/// An unanswered log-in counts for `iFor`; once such log-ins hold the account back, it is tried again after `iFor`,
/// twice that after a try that gets no verdict either, and so on. Only a refused log-in counts and can turn the
/// account: a refused request of an accepted session counts nothing, since the next log-in settles what it meant.
void Take(Accounts& book, const LogIn& login, Kind kind, Verdict verdict, const QByteArray& id, std::int64_t iNow,
          std::int64_t iFor);

/// Adds refusals to a service where its account has fewer than `iUpTo` in all, and ends its acceptance.
void AddUpTo(Accounts& book, const LogIn& login, int iUpTo);
/// The refusals, and log-ins without a verdict, of the account on these services (all where `services` is null).
void Forget(Accounts& book, const QByteArray& account, const QStringList* services);
/// Drops log-ins without a verdict whose time is up at `iNow` (those of accounts that are tried again now and then
/// stay), and accounts that hold nothing.
void Prune(Accounts& book, std::int64_t iNow);

/// Of the members that this version does not know, such as a later version adds, the file keeps so many bytes at its
/// top, and so many in the entry of each service: a large one, whoever wrote it, is not written again for ever.
inline constexpr qsizetype kMostUnknown = 16 * 1024;
inline constexpr qsizetype kMostUnknownOfService = 256;

/// The book as the file holds it, written over what the file held: members that a later version adds, to the file or
/// to an entry, are kept for it up to `kMostUnknown` and `kMostUnknownOfService`. `boot` names the boot whose clock the
/// times of log-ins without a verdict are on.
QByteArray Encode(const Accounts& book, const QJsonObject& stored, const QByteArray& boot);
/// What the file holds; entries that make no sense are left out, so that a hand-edited file cannot lock a camera.
/// Log-ins without a verdict of another boot, and times past `iLongest` ahead of `iNow`, are cut. Of more than
/// `iMostAccounts` accounts, those that changed last are kept.
Accounts Decode(const QJsonObject& stored, const QByteArray& boot, std::int64_t iNow, std::int64_t iLongest,
                int iMostAccounts);

}  // namespace LogInRefusals::Book
