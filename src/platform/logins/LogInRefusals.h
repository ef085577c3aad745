#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Async.h"

/// Log-ins that cameras have refused. Cameras lock an account after a few failed log-ins, so every path that logs in
/// to a camera (RTSP, HTTP and SOAP alike) counts here.
///
/// A service is a scheme, host and port ("rtsp://cam.local:554"); an account is a host with one user name and
/// password. A log-in is the first request with credentials on its connection, or the first that answers a new
/// challenge: the camera judges the credentials. Log-ins are what the count bounds; the later requests of a session
/// that its service accepted take no place, until a log-in that a service which had accepted refuses turns the
/// account (the password has changed on the device).
///
/// Each service of an account keeps its own refusals since its last acceptance, and whether it has accepted the
/// credentials and not refused them since. A log-in that went and got no verdict (no answer in its time, a hang-up,
/// a process killed meanwhile) counts as a refusal would until an acceptance or `kUnansweredFor`; once such log-ins
/// hold the account back, one log-in goes alone after `kUnansweredFor`, and the wait doubles each time it gets no
/// verdict either. An answer that is neither (a 403, a 5xx, a redirect, a 401 with a newer nonce) counts nothing. A
/// refused request of an accepted session turns nothing: it counts as a refusal would until the next log-in settles it.
/// The rule that turns this, and the log-ins under way, into go, wait or held back is `LogInRefusals::Rule::Decide`
/// (platform/logins/LogInRule.h).
///
/// The count is shared by the processes of a profile and kept across a restart. Only a keyed hash of the credentials
/// is kept. Any thread.
namespace LogInRefusals {

inline constexpr int kMax = 4;

/// Credentials going to one service. An empty one (no user name) counts nothing and is never held back.
struct LogIn {
    QByteArray account;  ///< keyed hash of the host, the user name and the password; empty without a user name
    QString sService;    ///< "scheme://host:port", in lower case, the default port filled in

    bool IsEmpty() const { return account.isEmpty(); }
    bool operator==(const LogIn&) const = default;
};

/// The service of an address: its scheme, host and port ("http" 80, "https" 443, "rtsp" 554, "rtsps" 322). The caller
/// gives an address without a scheme one first; without one it is taken for "http".
QString ServiceOf(const QUrl& url);
/// The log-in of these credentials at the service of `url`.
LogIn LogInOf(const QUrl& url, const QString& sUserName, const QString& sPassword);

/// What the count answers a path that would send credentials: send them now, wait for an attempt under way to end,
/// or do not send them, since the service has refused them and the account has had its refusals. Only the count
/// decides when a path stops; a path told to wait never sends without the credentials for that, and never reports a
/// refusal that did not happen.
enum class Turn { Go, Wait, HeldBack };

/// How long a log-in is under way when its request gives no time-out of its own; after it, without a verdict, it counts
/// as one that got no answer.
inline constexpr std::chrono::milliseconds kAttemptTimeout{30'000};
/// How long a log-in waits for the camera's verdict before its connection is given up: cameras that slow down failed
/// log-ins refuse late, and a refusal that is not heard is sent again.
inline constexpr std::chrono::milliseconds kLogInTimeout{30'000};
/// How long a log-in that got no verdict counts toward the account's `kMax`, unless a verdict comes first. Where such
/// log-ins hold the account back, one log-in goes alone after it, then after twice it, and so on up to 8 hours, so
/// that a recorder that stalled comes back without the user and one that never answers costs a few log-ins a day.
/// Through `Scaled`, so tests shorten it.
inline constexpr std::chrono::minutes kUnansweredFor{15};

/// What a request that carries credentials is to the camera.
enum class Kind {
    /// The first request with these credentials on its connection, or the first that answers a new challenge: the
    /// camera judges them. Log-ins are what the count bounds.
    LogIn,
    /// A later request of a session whose credentials its service accepted on that connection and challenge (SETUP
    /// and PLAY after an accepted DESCRIBE, a TEARDOWN). It takes no place, unless a log-in has since turned the
    /// account, or a request of a session has been refused and no log-in has settled it yet: then it is a log-in.
    Session,
    /// A request that keeps an accepted session alive: as `Session`, but it goes only while fewer than `kMax` of the
    /// account's requests with credentials are on the wire in this process, and waits otherwise, until its session
    /// can spare no more time. A password changed
    /// on the device, or a recorder that stalls, meets a wall's keep-alives a few at a time.
    KeepAlive,
    /// The TEARDOWN of an accepted session: as `Session`, but the account's TEARDOWNs follow the verdict on one of
    /// them. A password changed on a recorder that keeps its sessions is not heard of until a request meets it, and a
    /// wall closed then would have every TEARDOWN refused: one goes first, and the others wait a moment for its
    /// answer, then go as it did. Where the account has turned, or a request of a session awaits its settling, the
    /// credentials would be refused again: it goes without them (a null attempt whose `Answer()` is `Turn::Go`).
    Teardown,
};

/// Why a log-in is held back: its service refused the credentials, or it has only log-ins that got no verdict (a
/// time-out, a hang-up after they were sent, a process killed meanwhile), which count as refusals would but are told
/// to the user as no answer.
enum class Hold { None, Refused, Unanswered };

struct AttemptOf;
namespace Book {
/// How a request with credentials ended.
enum class Verdict { Refused, Accepted, Dropped, Unanswered };
}  // namespace Book

/// A request with credentials on its way. A log-in counts against its account until it has ended, so that paths that
/// try at once never go past `kMax` together. Every path says how it ended; one that is destroyed without a verdict
/// ends as `Unanswered()`, so an attempt whose credentials did not leave must be `Dropped()`.
class Attempt {
public:
    Attempt() = default;
    Attempt(Attempt&& other) noexcept;
    Attempt& operator=(Attempt&& other) noexcept;
    ~Attempt();

    /// An attempt for the log-in when the count answers `Turn::Go`, else a null one whose `Answer()` says why. Once
    /// `timeout` has passed without a verdict, the time the caller gives the camera, it counts as unanswered; a
    /// verdict that comes later takes its place. An empty log-in gives a valid attempt that counts nothing. A
    /// `Kind::KeepAlive` that is `bOverdue` has waited for its turn as long as its session can spare.
    static Attempt Begin(const LogIn& login, std::chrono::milliseconds timeout = kAttemptTimeout,
                         Kind kind = Kind::LogIn, bool bOverdue = false);
    /// The same, waiting while the count answers `Turn::Wait`: a valid attempt, or a null one when the log-in is held
    /// back or `cancel` ends the wait (then `Answer()` is `Turn::Wait`). Waiters get free places in the order they
    /// came, as soon as a place frees in this process, and within a tenth of a second when it frees in another.
    static Task<Attempt> BeginAsync(LogIn login, std::chrono::milliseconds timeout = kAttemptTimeout,
                                    CancelToken cancel = {}, Kind kind = Kind::LogIn);

    /// The same for a log-in that only goes to settle what the camera meant by its answer to `first`, while `first`
    /// is under way (a question that tells a wrong password from a right that the account lacks): it does not wait
    /// for the verdict on `first` at their service, and counts as under way beside it.
    static Attempt BeginBeside(const Attempt& first, const LogIn& login,
                               std::chrono::milliseconds timeout = kAttemptTimeout);

    bool IsValid() const { return _bValid; }
    /// `Turn::Go` for a valid attempt; for a null one, what the count answered.
    Turn Answer() const { return _bValid ? Turn::Go : _answer; }
    const LogIn& Of() const { return _login; }
    /// How it went: a request of a session whose account has turned goes as a log-in.
    Kind WentAs() const { return _kind; }
    /// The service refused the credentials. A log-in (`WentAs()` is `Kind::LogIn`) counts one refusal on it and ends
    /// its acceptance; where it had accepted, the password has changed on the device and the account turns.
    ///
    /// A request of an accepted session (`WentAs()` is `Kind::Session` or `Kind::KeepAlive`) that is refused tells no
    /// changed password from a request that the account may not make (a track it has no right to): it turns nothing,
    /// and counts as a refusal would until it is settled. Every acceptance of the account is doubted, and until a
    /// log-in of it has a verdict its requests of sessions go as log-ins, one at a time at each service, so that a
    /// changed password is not met by a wall's worth at once. The path settles it with the next log-in, one DESCRIBE
    /// on the credentials: its acceptance means that the request itself was refused, and nothing counts; its refusal
    /// counts, turns the account, and the refused request counts as a refusal with it.
    void Refused();
    /// The service took the credentials: its own refusals are cleared and it counts as accepted.
    void Accepted();
    /// The camera did what a request of an accepted session asked, which judges nothing of the credentials (many
    /// cameras answer OPTIONS without looking): counts nothing, as `Dropped`, but the answer to the account's first
    /// TEARDOWN speaks for the others.
    void Answered();
    /// The credentials were not judged: they never left, or the answer was neither an acceptance nor a refusal (a
    /// 403, a 5xx, a redirect, a 401 that brings a newer nonce than the one they were signed on). Counts nothing.
    void Dropped();
    /// The credentials went and no verdict came (a time-out, a hang-up, a connection lost). A log-in counts toward
    /// `kMax` as a refusal would, until a verdict or `kUnansweredFor`; a request of a session counts nothing until a
    /// refused log-in turns the account, and then as a refusal (the camera may have refused it as the password
    /// changed). An attempt that is destroyed without a verdict ends so. A log-in that quitting cuts short, at a
    /// service that took these credentials in this process and that nothing has put in doubt since, counts as such a
    /// request of a session: the camera has just taken them.
    void Unanswered();

private:
    friend struct AttemptOf;
    /// With `bAnswered`, the camera did what the request asked.
    void End(Book::Verdict verdict, bool bAnswered = false);

    LogIn _login;
    bool _bValid = false;
    Turn _answer = Turn::HeldBack;
    Kind _kind = Kind::LogIn;  ///< as it went: a request of a session that has turned goes as a log-in
    std::uint64_t _iId = 0;    ///< among this process's attempts under way; 0 for one that is not
    QByteArray _id;            ///< among the attempts of every process
};

/// What `Attempt::Begin` would answer now, taking no attempt.
Turn TurnOf(const LogIn& login);

/// Whether the log-in is held back: its service has refused the credentials or given no verdict, and its account has
/// had `kMax` refusals and log-ins without one.
bool IsHeldBack(const LogIn& login);
/// Why the log-in is held back, or `Hold::None`: `Hold::Refused` where its service has refused the credentials,
/// `Hold::Unanswered` where it has only log-ins without a verdict.
Hold HoldOf(const LogIn& login);
/// Whether its service has accepted these credentials and not refused them since.
bool IsAccepted(const LogIn& login);
/// Takes so many refusals on the log-in's service where its account has fewer in all, such as those that an earlier
/// version kept; its acceptance ends.
void AddUpTo(const LogIn& login, int iRefused);
/// Sessions that the log-in's service had accepted were lost (their connection broke or fell silent), as when the
/// password has changed on the device: its acceptance is no longer taken as confirmed in this process, as one stored
/// from an earlier run is not, so that the log-ins that follow do not all go together.
void Doubt(const LogIn& login);
/// Where in its keep-alive interval a new session of the log-in's account refreshes itself, as a fraction of the
/// interval (`Rule::PhaseOf`): the sessions of an account are spread over it, so that a password changed on the device
/// meets few of their keep-alives at once. In this process.
double KeepAlivePhase(const LogIn& login);
/// A keep-alive of `sMethod` to the log-in's service was left unanswered: a later request of its connection was
/// answered first, or two more keep-alives went meanwhile. A recorder that never answers one judges none, so while one
/// of its methods goes unanswered, the service's keep-alives are not held to the few that may be on the wire at once,
/// which would keep the other streams waiting. In this process.
void KeepAliveUnanswered(const LogIn& login, const QString& sMethod);
/// A keep-alive of `sMethod` to the log-in's service was answered: a recorder that only stalled has its keep-alives
/// held so again.
void KeepAliveAnswered(const LogIn& login, const QString& sMethod);
/// The account may be tried `kMax` times again: its refusals are gone, in every process. The services that have
/// accepted its credentials still count as accepted, since only a refusal of their own ends that.
void Forget(const QByteArray& account);
/// The account may be tried again on these services (as `ServiceOf` gives them): their refusals are gone, in every
/// process; its other services keep theirs, and acceptances stay.
void Forget(const QByteArray& account, const QStringList& services);
/// Everything of every account, acceptances too.
void ForgetAll();
/// Waits until the file holds every verdict of this process. Verdicts are written on a thread of their own, and
/// quitting waits for them as `PendingWork`; a process that ends by other means calls this first.
void Flush();
/// Ends the thread that writes the file: its last write is done, or given up once it has waited as long as quitting
/// does. A process that ends without running its exit handlers (`_exit`) calls it first, so that no write is cut
/// off half-way and no part of one is left in the folder; the exit handlers do it otherwise. It returns within that
/// time also where another thread holds the count and never lets it go.
void End();
/// The accounts that this process's camera list holds. When the file is written, an account that no camera list of a
/// running process holds, and that no verdict has changed for a day, goes: a wrong password tried once is not kept
/// for ever. A process that has not told keeps every account.
void Holds(const QList<QByteArray>& accounts);
/// From now on the book is read on the count's own thread, never by whoever asks: the UI thread must not wait for a
/// large file. Until a read lands, a log-in is told to wait (and a waiting one is given its place as the read lands),
/// what is asked of the verdicts is answered from what was read before, and verdicts are kept and counted once the
/// file is read. The app asks for it at its start, so that the first read is under way before a camera is opened.
void ReadApart(bool bApart = true);
/// `reading` runs on the thread that reads the book, before each read: a test holds a read with it.
void OnReading(std::function<void()> reading);
/// `log` takes what the count has to say once, such as that it keeps to this process where the folder cannot be
/// written.
void OnLog(std::function<void(const QString&)> log);

}  // namespace LogInRefusals
