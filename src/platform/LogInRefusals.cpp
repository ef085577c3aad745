#include "platform/LogInRefusals.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include "platform/Aes.h"
#include "platform/DataProtection.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/LogInBook.h"
#include "platform/LogInRule.h"

namespace {

using LogInRefusals::kMax;
using LogInRefusals::Book::Accounts;
using LogInRefusals::Book::Verdict;

/// How often a log-in that waits for its turn looks again for what other processes have ended; what ends in this
/// process wakes it at once.
constexpr std::chrono::milliseconds kTurnPoll{100};

/// Milliseconds on the boot clock, which every process of the machine shares, which counts while the machine
/// sleeps, and which no one can set.
std::int64_t BootNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

/// Names this boot of the machine: times on the boot clock of another boot tell nothing.
const QByteArray& BootId() {
    static const QByteArray boot = [] {
        QFile file("/proc/sys/kernel/random/boot_id");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    return boot;
}

/// How long a log-in without a verdict counts, as it applies now.
std::int64_t UnansweredFor() {
    return Scaled(LogInRefusals::kUnansweredFor).count();
}

/// Where the processes of a profile keep the book, and the lock of its changes.
QString StorePath() {
    return Folders::Config() + "/log-in-refusals.json";
}

/// Tells a file that has been replaced, as every change does, from the one that was read.
struct Stamp {
    ino_t inode = 0;
    timespec changed{};
    off_t size = -1;

    bool operator==(const Stamp& other) const {
        return inode == other.inode && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec && size == other.size;
    }
    static Stamp Of(const QString& sPath) {
        struct stat status{};
        if (::stat(QFile::encodeName(sPath).constData(), &status) != 0) return {};
        return {status.st_ino, status.st_mtim, status.st_size};
    }
};

/// Far more than the accounts of any camera list take; a larger file is not read.
constexpr qsizetype kLargestFile = qsizetype{1} << 24;

/// What the file holds: nothing when it is missing, and an empty book when it is damaged or too large, which is set
/// aside. Better four more tries than a camera that is never asked again. Throws when it cannot be read.
Accounts Load(const QString& sPath, Stamp& stamp, QJsonObject* stored = nullptr) {
    stamp = Stamp::Of(sPath);
    if (stamp.size < 0) return {};
    QJsonParseError error{};
    const QJsonDocument document = stamp.size > kLargestFile
                                       ? QJsonDocument()
                                       : QJsonDocument::fromJson(FileSystem::ReadFile(sPath, kLargestFile), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        FileSystem::SetAside(sPath);
        stamp = {};
        return {};
    }
    if (stored) *stored = document.object();
    return LogInRefusals::Book::Decode(document.object(), BootId(), BootNow(), UnansweredFor());
}

/// The start of a process, in clock ticks since boot, or -1 when it is not running: a pid alone may have been
/// taken by another process since.
qint64 StartOf(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold blanks and parentheses of its own; the fields after it do not.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartTime = 19;  // the 22nd field, the 3rd being the first after the name
    return fields.size() > kStartTime ? fields[kStartTime].toLongLong() : -1;
}

/// Names a process among those that have ever run since boot.
QString ProcessKey(pid_t pid) {
    return QString("%1-%2").arg(pid).arg(StartOf(pid));
}

bool IsRunning(const QString& sKey) {
    const qsizetype iDash = sKey.indexOf('-');
    return iDash > 0 && ProcessKey(sKey.left(iDash).toInt()) == sKey;
}

/// An attempt under way: its account, its service, and until when it counts.
struct UnderWay {
    QByteArray account;
    QString sService;
    std::int64_t iUntil = 0;  ///< on the boot clock, in milliseconds
};

/// The attempts under way in every process of the profile, each process's under its key, in one small file that is
/// changed in place under its own lock. Nothing there outlives its process or its time-out: whoever reads it next
/// drops what a process that has ended left behind. It changes with every request that carries credentials, so it is
/// not synced: after a crash of the machine it tells nothing anyway.
class UnderWayFile {
public:
    explicit UnderWayFile(QString sPath) : _sPath(std::move(sPath)) {}

    /// Opens and locks the file, and reads the attempts of the other processes. False when that cannot be done, as
    /// in a folder that cannot be written, or while another process has held the lock for long.
    bool Open(const QString& sOwnKey) {
        _sOwnKey = sOwnKey;
        _descriptor = ::open(QFile::encodeName(_sPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (_descriptor < 0) return false;
        // Nobody holds it for more than a read and a write; a process that is stopped meanwhile must not freeze this
        // one.
        for (int iTry = 0; ::flock(_descriptor, LOCK_EX | LOCK_NB) != 0; ++iTry) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || iTry >= 2000) return Close(), false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        QByteArray content;
        char buffer[4096];
        for (ssize_t iRead; (iRead = ::read(_descriptor, buffer, sizeof buffer)) != 0;) {
            if (iRead < 0) {
                if (errno == EINTR) continue;
                return Close(), false;
            }
            content.append(buffer, iRead);
            if (content.size() > kLargestFile) break;  // damaged: read as empty, and written anew
        }
        const QJsonObject processes = QJsonDocument::fromJson(content).object()["processes"].toObject();
        const std::int64_t iNow = BootNow();
        for (auto process = processes.begin(); process != processes.end(); ++process) {
            if (process.key() == _sOwnKey || !IsRunning(process.key())) continue;
            const QJsonArray held = process->toObject()["held"].toArray();
            for (const QJsonValue account : held) _held.insert(account.toString().toLatin1());
            if (process->toObject().contains("held")) _bOthersHold = true;
            QJsonArray kept;
            for (const QJsonValue attempt : process->toObject()["attempts"].toArray()) {
                const QJsonObject fields = attempt.toObject();
                const UnderWay underWay{fields["account"].toString().toLatin1(), fields["service"].toString(),
                                        fields["until"].toInteger()};
                if (underWay.iUntil <= iNow) continue;
                _others.push_back(underWay);
                kept.append(attempt);
            }
            QJsonObject entry{{"attempts", kept}};
            if (process->toObject().contains("held")) entry.insert("held", held);
            _kept.insert(process.key(), entry);
        }
        return true;
    }

    /// What the other processes have under way.
    const std::vector<UnderWay>& Others() const { return _others; }
    /// The accounts that the camera lists of the other processes hold, and whether any of them has told.
    const std::set<QByteArray>& HeldByOthers() const { return _held; }
    bool OthersHold() const { return _bOthersHold; }

    /// Writes this process's attempts, and the accounts of its camera list where it has told them, with what the
    /// others have, and lets the file go.
    void Write(const std::vector<UnderWay>& own, const std::optional<std::set<QByteArray>>& held) {
        QJsonObject processes = _kept;
        QJsonArray attempts;
        for (const UnderWay& underWay : own) {
            attempts.append(QJsonObject{{"account", QString::fromLatin1(underWay.account)},
                                        {"service", underWay.sService},
                                        {"until", static_cast<qint64>(underWay.iUntil)}});
        }
        QJsonObject entry{{"attempts", attempts}};
        if (held) {
            QJsonArray accounts;
            for (const QByteArray& account : *held) accounts.append(QString::fromLatin1(account));
            entry.insert("held", accounts);
        }
        if (!attempts.isEmpty() || held) processes.insert(_sOwnKey, entry);
        const QByteArray content = QJsonDocument(QJsonObject{{"processes", processes}}).toJson(QJsonDocument::Compact);
        if (::ftruncate(_descriptor, 0) == 0) {
            for (qsizetype iDone = 0; iDone < content.size();) {
                const ssize_t iWritten =
                    ::pwrite(_descriptor, content.constData() + iDone, content.size() - iDone, iDone);
                if (iWritten < 0 && errno == EINTR) continue;
                if (iWritten <= 0) break;
                iDone += iWritten;
            }
        }
        Close();
    }

    ~UnderWayFile() { Close(); }

private:
    void Close() {
        if (_descriptor >= 0) ::close(_descriptor);  // which lets the lock go
        _descriptor = -1;
    }

    QString _sPath;
    QString _sOwnKey;
    int _descriptor = -1;
    std::vector<UnderWay> _others;
    std::set<QByteArray> _held;
    bool _bOthersHold = false;
    QJsonObject _kept;
};

/// This process's attempt under way.
struct Own : UnderWay {
    std::uint64_t iId = 0;
    QByteArray id;       ///< among the attempts of every process
    bool bPlace = true;  ///< it takes one of the places that the other processes see
};

/// Someone that waits for a place, in order of arrival.
struct Waiter {
    LogInRefusals::LogIn login;
    std::chrono::milliseconds timeout{};
    LogInRefusals::Kind kind = LogInRefusals::Kind::LogIn;
    AsyncEvent given;
    std::optional<LogInRefusals::Attempt> attempt;  ///< given to it
};

struct Tallies {
    std::mutex mutex;
    Accounts book;  // as the file held it when it was read last, with this process's changes
    Stamp stamp;    // of the file as it was read
    QString sPath;
    std::vector<Own> underWay;  // this process's attempts that have not ended
    std::uint64_t iLastId = 0;
    QString sProcess = ProcessKey(::getpid());
    QByteArray token = Aes::RandomBytes(8).toHex();  // names this process's attempts among all
    std::function<void()> heard;
    /// The services that accepted the credentials in this process, each with its account.
    std::set<std::pair<QByteArray, QString>> confirmed;
    std::deque<std::shared_ptr<Waiter>> waiters;

    /// A change that the book has taken and the file not yet, with the attempt whose verdict it is.
    struct Unwritten {
        std::function<void(Accounts&)> change;
        std::uint64_t iAttempt = 0;
        std::uint64_t iNumber = 0;  ///< among this process's changes, in order
    };
    std::deque<Unwritten> unwritten;  // in order; the writer takes the first
    std::vector<Own> onTheirWay;      // attempts whose verdict is unwritten: under way for the other processes still
    std::condition_variable wake;     // for the writer, and for those who wait for it
    bool bWriter = false;             // a writer runs in this process
    std::uint64_t iLastChange = 0;    // the number of the latest change of this process
    std::optional<PendingWork> writing;
    std::optional<std::set<QByteArray>> held;  // the accounts of this process's camera list, once told

    static Tallies& Instance() {
        // Never destroyed: threads that end after the static objects still end their attempts.
        static Tallies* const tallies = [] {
            // A child of fork() starts with a copy of the parent's memory but none of its attempts, and with no
            // thread that might have held the lock at that moment.
            ::pthread_atfork([] { Instance().mutex.lock(); }, [] { Instance().mutex.unlock(); },
                             [] {
                                 // What the parent has under way and unwritten stays the parent's.
                                 Tallies& child = Instance();
                                 child.mutex.unlock();
                                 child.underWay.clear();
                                 child.onTheirWay.clear();
                                 child.unwritten.clear();
                                 child.waiters.clear();
                                 child.confirmed.clear();
                                 new (&child.wake) std::condition_variable;
                                 child.bWriter = false;
                                 child.writing.reset();
                                 child.held.reset();
                                 child.stamp = {};
                                 child.sProcess = ProcessKey(::getpid());
                                 child.token = Aes::RandomBytes(8).toHex();
                             });
            return new Tallies;
        }();
        return *tallies;
    }

    /// Reads the file again where another process has replaced it since. Under `mutex`. A file that cannot be read
    /// leaves what this process knows.
    void Read() {
        try {
            const QString sNow = StorePath();
            if (sNow == sPath && Stamp::Of(sNow) == stamp) return;
            sPath = sNow;
            Stamp now;
            QJsonObject stored;
            Accounts loaded = Load(sNow, now, &stored);
            // The file may hold the change that the writer is writing, and says which.
            const qint64 iWritten = stored["written"][sProcess].toInteger();
            for (const Unwritten& change : unwritten) {
                if (change.iNumber > static_cast<std::uint64_t>(iWritten)) change.change(loaded);
            }
            book = std::move(loaded);
            stamp = now;
        } catch (const std::exception&) {
        }
    }

    const LogInRefusals::Book::Account* Find(const QByteArray& account) {
        Read();
        const auto it = book.find(account);
        return it != book.end() ? &it->second : nullptr;
    }

    /// A log-in of this process whose time is up without a verdict has had no answer: from now on it counts as a
    /// refusal would, in the book, until its verdict comes or `kUnansweredFor` has passed. Under `mutex`.
    void EndTimedOut() {
        const std::int64_t iNow = BootNow();
        for (auto it = underWay.begin(); it != underWay.end();) {
            if (it->iUntil > iNow) {
                ++it;
                continue;
            }
            const Own own = *it;
            it = underWay.erase(it);
            const LogInRefusals::LogIn login{own.account, own.sService};
            confirmed.erase({own.account, own.sService});
            if (Change(
                    [login, id = own.id, iUntil = iNow + UnansweredFor()](Accounts& changed) {
                        LogInRefusals::Book::Take(changed, login, LogInRefusals::Kind::LogIn, Verdict::Unanswered, id,
                                                  iUntil);
                    },
                    own.bPlace ? own.iId : 0) &&
                own.bPlace) {
                onTheirWay.push_back(own);
            }
        }
    }

    /// Under `mutex` and the lock of the file of attempts under way, where it could be opened: the attempts of every
    /// process on the log-in's account and on its service.
    std::pair<int, int> UnderWayOn(const LogInRefusals::LogIn& login, const UnderWayFile* file) {
        int iAccount = 0;
        int iService = 0;
        const auto add = [&](const UnderWay& attempt) {
            if (attempt.account != login.account) return;
            ++iAccount;
            if (attempt.sService == login.sService) ++iService;
        };
        std::ranges::for_each(underWay, add);
        if (file) std::ranges::for_each(file->Others(), add);
        return {iAccount, iService};
    }

    /// What this process has under way for the other processes: its attempts that take a place, and those whose
    /// verdicts are on their way to the file.
    std::vector<UnderWay> Shown() const {
        std::vector<UnderWay> shown;
        for (const Own& own : underWay) {
            if (own.bPlace) shown.push_back(own);
        }
        shown.insert(shown.end(), onTheirWay.begin(), onTheirWay.end());
        return shown;
    }

    /// Tells the other processes what this one has under way.
    void Publish() {
        UnderWayFile file(UnderWayPath());
        if (!file.Open(sProcess)) return;
        file.Write(Shown(), held);
    }

    static QString UnderWayPath() { return Folders::Config() + "/log-ins-under-way.json"; }

    /// Makes the change to what this process knows at once, and to the file on the writer's thread: verdicts come on
    /// the UI thread too, and a write waits for the file's lock and for the disk. True when it changes anything.
    /// Under `mutex`. `iAttempt` stays under way for the other processes until the change is in the file.
    bool Change(const std::function<void(Accounts&)>& change, std::uint64_t iAttempt = 0) {
        // Most verdicts change nothing, such as each acceptance of a service that has accepted before.
        Read();
        Accounts trial = book;
        change(trial);
        if (trial == book) return false;
        // What the accounts that it changes were told last, so that those that no camera holds go in time.
        const auto stamped = [change, iNow = QDateTime::currentSecsSinceEpoch()](Accounts& changed) {
            const Accounts before = changed;
            change(changed);
            for (auto& [account, services] : changed) {
                const auto it = before.find(account);
                if (it == before.end() || !(it->second == services)) services.iChanged = iNow;
            }
        };
        stamped(book);
        unwritten.push_back({stamped, iAttempt, ++iLastChange});
        if (!writing) writing.emplace();  // quitting waits for the file
        if (!std::exchange(bWriter, true)) std::thread([this] { Write(); }).detach();
        wake.notify_all();
        return true;
    }

    /// Waits until the file holds every change made so far. Under `lock` on `mutex`.
    void Flush(std::unique_lock<std::mutex>& lock) {
        wake.wait(lock, [&] { return unwritten.empty(); });
    }

private:
    /// The writer: makes each change to what the file holds at that moment, under the lock of all processes, and
    /// writes it back where it changes anything. Accounts that no camera list of a running process holds, and that no
    /// verdict has changed for a day, go when the file is written.
    [[noreturn]] void Write() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !unwritten.empty(); });
            const auto change = unwritten.front().change;
            const std::uint64_t iNumber = unwritten.front().iNumber;
            const QString sStore = StorePath();
            std::optional<std::set<QByteArray>> holders = held;
            // Under `mutex`, as every look at that file: a child of fork() would keep a lock taken meanwhile.
            if (UnderWayFile file(UnderWayPath()); file.Open(sProcess) && file.OthersHold()) {
                if (!holders) holders.emplace();
                holders->insert(file.HeldByOthers().begin(), file.HeldByOthers().end());
            }
            const QString sOwnKey = sProcess;
            lock.unlock();
            std::optional<std::pair<Accounts, Stamp>> written;
            try {
                const FileLock fileLock(sStore + ".lock");
                Stamp now;
                QJsonObject stored;
                const Accounts current = Load(sStore, now, &stored);
                Accounts changed = current;
                change(changed);
                LogInRefusals::Book::Prune(changed, BootNow());
                if (holders) {
                    const qint64 iStale = QDateTime::currentSecsSinceEpoch() - 24 * 3600;
                    std::erase_if(changed, [&](const auto& entry) {
                        return !holders->contains(entry.first) && entry.second.iChanged < iStale;
                    });
                }
                if (changed != current) {
                    // Which of its changes the file holds, for each process that is running.
                    QJsonObject numbers;
                    const QJsonObject before = stored["written"].toObject();
                    for (auto it = before.begin(); it != before.end(); ++it) {
                        if (IsRunning(it.key())) numbers.insert(it.key(), *it);
                    }
                    numbers.insert(sOwnKey, static_cast<qint64>(iNumber));
                    stored["written"] = numbers;
                    FileSystem::ReplaceFile(sStore, LogInRefusals::Book::Encode(changed, stored, BootId()),
                                            FileSystem::Access::Private);
                    now = Stamp::Of(sStore);
                }
                written.emplace(std::move(changed), now);
            } catch (const std::exception&) {
                // Without the file this process still keeps to what it knows.
            }
            lock.lock();
            const std::uint64_t iAttempt = unwritten.front().iAttempt;
            unwritten.pop_front();
            if (written && sStore == sPath) {
                std::tie(book, stamp) = std::move(*written);
                for (const Unwritten& later : unwritten) later.change(book);
            }
            if (iAttempt) std::erase_if(onTheirWay, [&](const Own& own) { return own.iId == iAttempt; });
            Publish();
            if (unwritten.empty()) writing.reset();
            wake.notify_all();
        }
    }
};

}  // namespace

/// Gives the count the attempts it makes.
struct LogInRefusals::AttemptOf {
    static Attempt Answer(Turn turn) {
        Attempt attempt;
        attempt._answer = turn;
        return attempt;
    }
    static Attempt Valid(const LogIn& login, Kind kind, std::uint64_t iId, QByteArray id) {
        Attempt attempt;
        attempt._answer = Turn::Go;
        attempt._bValid = true;
        attempt._login = login;
        attempt._kind = kind;
        attempt._iId = iId;
        attempt._id = std::move(id);
        return attempt;
    }
};

namespace {

using LogInRefusals::Attempt;
using LogInRefusals::AttemptOf;
using LogInRefusals::Kind;
using LogInRefusals::LogIn;
using LogInRefusals::Turn;
namespace Rule = LogInRefusals::Rule;

/// What the rule is told of a log-in, apart from the log-ins under way. Under `mutex`.
Rule::Known KnownOf(Tallies& tallies, const LogIn& login, Kind kind) {
    tallies.EndTimedOut();
    Rule::Known known = LogInRefusals::Book::KnownOf(tallies.Find(login.account), login.sService, BootNow());
    known.kind = kind;
    known.bConfirmed = tallies.confirmed.contains({login.account, login.sService});
    return known;
}

/// What the count answers now, and with `Turn::Go` and `bTake`, the attempt taken. Under `mutex`.
Attempt Consider(Tallies& tallies, const LogIn& login, std::chrono::milliseconds timeout, Kind kind, bool bTake) {
    if (login.IsEmpty()) return AttemptOf::Valid(login, kind, 0, {});
    Rule::Known known = KnownOf(tallies, login, kind);
    Rule::Decision decision = Rule::Decide(known);
    // Only a log-in that would take a place needs to know what is under way, here and in the other processes.
    UnderWayFile file(Tallies::UnderWayPath());
    bool bShared = false;
    if (decision.turn != Turn::HeldBack && !(decision.turn == Turn::Go && !decision.bPlace)) {
        // Under the lock of the file of attempts under way, which every process takes to add one: two processes
        // cannot both take the last place.
        bShared = file.Open(tallies.sProcess);
        std::tie(known.iUnderWay, known.iUnderWayHere) = tallies.UnderWayOn(login, bShared ? &file : nullptr);
        decision = Rule::Decide(known);
    } else if (decision.turn == Turn::Go) {
        // A log-in that takes no place still counts, in this process, for the services that count what is under way.
        std::tie(known.iUnderWay, known.iUnderWayHere) = tallies.UnderWayOn(login, nullptr);
    }
    if (decision.turn != Turn::Go) return AttemptOf::Answer(decision.turn);
    if (!bTake) return AttemptOf::Answer(Turn::Go);
    // A request of an accepted session is not under way: the camera judged its credentials at the log-in.
    const bool bSession = kind == Kind::Session && !known.bTurned;
    if (bSession) return AttemptOf::Valid(login, Kind::Session, 0, {});
    Own own;
    own.account = login.account;
    own.sService = login.sService;
    own.iUntil = BootNow() + std::max<std::int64_t>(timeout.count(), 0);
    own.iId = ++tallies.iLastId;
    own.id = tallies.token + '-' + QByteArray::number(static_cast<qulonglong>(own.iId));
    own.bPlace = decision.bPlace;
    tallies.underWay.push_back(own);
    if (bShared && own.bPlace) file.Write(tallies.Shown(), tallies.held);
    return AttemptOf::Valid(login, Kind::LogIn, own.iId, own.id);
}

/// Gives the places that are free now to those that wait for them, longest first, and tells those that are held back.
/// Under `mutex`.
void Grant(Tallies& tallies) {
    for (auto it = tallies.waiters.begin(); it != tallies.waiters.end();) {
        Waiter& waiter = **it;
        Attempt attempt = Consider(tallies, waiter.login, waiter.timeout, waiter.kind, true);
        if (attempt.Answer() == Turn::Wait) {
            ++it;
            continue;
        }
        waiter.attempt.emplace(std::move(attempt));
        waiter.given.Set();
        it = tallies.waiters.erase(it);
    }
}

/// Leaves the queue when the wait ends, however it ends: a place given meanwhile was never used.
struct InQueue {
    std::shared_ptr<Waiter> waiter;

    ~InQueue() {
        std::optional<Attempt> unused;
        {
            Tallies& tallies = Tallies::Instance();
            const std::scoped_lock lock(tallies.mutex);
            std::erase(tallies.waiters, waiter);
            unused = std::exchange(waiter->attempt, std::nullopt);
        }
        if (unused) unused->Dropped();
    }
};

}  // namespace

QString LogInRefusals::ServiceOf(const QUrl& url) {
    const QString sScheme = url.scheme().isEmpty() ? QStringLiteral("http") : url.scheme().toLower();
    const int iDefaultPort = sScheme == "https" ? 443 : sScheme == "rtsp" ? 554 : sScheme == "rtsps" ? 322 : 80;
    return sScheme + "://" + url.host().toLower() + ':' + QString::number(url.port(iDefaultPort));
}

LogInRefusals::LogIn LogInRefusals::LogInOf(const QUrl& url, const QString& sUserName, const QString& sPassword) {
    if (sUserName.isEmpty()) return {};
    // The account is the device: all its services share the count of refusals, though not the acceptances.
    const QByteArray credentials = (url.host().toLower() + '\n' + sUserName + '\n' + sPassword).toUtf8();
    try {
        return {DataProtection::KeyedHash(credentials), ServiceOf(url)};
    } catch (const std::exception&) {
        // Without the user's key (a configuration folder that cannot be written) this process still keeps count,
        // under a key of its own that nobody else knows.
        static const QByteArray kKey = Aes::RandomBytes(32);
        return {QMessageAuthenticationCode::hash(credentials, kKey, QCryptographicHash::Sha256).toHex(),
                ServiceOf(url)};
    }
}

LogInRefusals::Attempt::Attempt(Attempt&& other) noexcept
    : _login(std::move(other._login)),
      _bValid(std::exchange(other._bValid, false)),
      _answer(other._answer),
      _kind(other._kind),
      _iId(other._iId),
      _id(std::move(other._id)) {}

LogInRefusals::Attempt& LogInRefusals::Attempt::operator=(Attempt&& other) noexcept {
    if (this != &other) {
        End(Ending::Unanswered);
        _login = std::move(other._login);
        _bValid = std::exchange(other._bValid, false);
        _answer = other._answer;
        _kind = other._kind;
        _iId = other._iId;
        _id = std::move(other._id);
    }
    return *this;
}

LogInRefusals::Attempt::~Attempt() {
    End(Ending::Unanswered);
}

LogInRefusals::Attempt LogInRefusals::Attempt::Begin(const LogIn& login, std::chrono::milliseconds timeout, Kind kind) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    Grant(tallies);  // those that have waited longer come first
    return Consider(tallies, login, timeout, kind, true);
}

Task<LogInRefusals::Attempt> LogInRefusals::Attempt::BeginAsync(LogIn login, std::chrono::milliseconds timeout,
                                                                CancelToken cancel, Kind kind) {
    Tallies& tallies = Tallies::Instance();
    const auto waiter = std::make_shared<Waiter>(Waiter{login, timeout, kind, {}, {}});
    {
        const std::scoped_lock lock(tallies.mutex);
        Grant(tallies);
        Attempt attempt = Consider(tallies, login, timeout, kind, true);
        if (attempt.Answer() != Turn::Wait) co_return attempt;
        tallies.waiters.push_back(waiter);
    }
    const InQueue queued{waiter};
    for (;;) {
        // What ends in this process gives its place at once; what ends in another is seen at the next look.
        co_await waiter->given.WaitAsync(kTurnPoll, cancel);
        const std::scoped_lock lock(tallies.mutex);
        if (cancel.IsCancelled()) break;
        if (!waiter->attempt) Grant(tallies);
        if (waiter->attempt) {
            Attempt attempt = std::move(*waiter->attempt);
            waiter->attempt.reset();
            co_return attempt;
        }
    }
    co_return AttemptOf::Answer(Turn::Wait);
}

LogInRefusals::Turn LogInRefusals::TurnOf(const LogIn& login) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    return Consider(tallies, login, {}, Kind::LogIn, false).Answer();
}

void LogInRefusals::Attempt::Refused() {
    End(Ending::Refused);
}

void LogInRefusals::Attempt::Accepted() {
    End(Ending::Accepted);
}

void LogInRefusals::Attempt::Dropped() {
    End(Ending::Dropped);
}

void LogInRefusals::Attempt::Unanswered() {
    End(Ending::Unanswered);
}

void LogInRefusals::Attempt::End(Ending ending) {
    if (!std::exchange(_bValid, false) || _login.IsEmpty()) return;
    _answer = Turn::HeldBack;
    Verdict verdict = ending == Ending::Refused    ? Verdict::Refused
                      : ending == Ending::Accepted ? Verdict::Accepted
                      : ending == Ending::Dropped  ? Verdict::Dropped
                                                   : Verdict::Unanswered;
    // A request of an accepted session that gets no answer tells nothing of its credentials.
    if (_kind == Kind::Session && verdict == Verdict::Unanswered) verdict = Verdict::Dropped;
    Tallies& tallies = Tallies::Instance();
    std::function<void()> heard;
    {
        const std::scoped_lock lock(tallies.mutex);
        const auto own = std::ranges::find(tallies.underWay, _iId, &Own::iId);
        const bool bUnderWay = _iId != 0 && own != tallies.underWay.end();
        // Its place, where it has one, stays taken for the other processes until the verdict is in the file.
        const bool bPlace = bUnderWay && own->bPlace;
        // A verdict that comes after the attempt's time-out still counts: the camera has counted it.
        const auto change = [login = _login, kind = _kind, verdict, id = _id, iUntil = BootNow() + UnansweredFor()](
                                Accounts& book) { LogInRefusals::Book::Take(book, login, kind, verdict, id, iUntil); };
        const bool bChanged = tallies.Change(change, bPlace ? _iId : 0);
        const std::pair key{_login.account, _login.sService};
        if (verdict == Verdict::Accepted) {
            tallies.confirmed.insert(key);
        } else if (verdict == Verdict::Refused && _kind == Kind::Session) {
            std::erase_if(tallies.confirmed, [&](const auto& entry) { return entry.first == _login.account; });
        } else if (verdict != Verdict::Dropped) {
            tallies.confirmed.erase(key);
        }
        if (bUnderWay) {
            if (bChanged && bPlace) tallies.onTheirWay.push_back(*own);
            tallies.underWay.erase(own);
        }
        tallies.Publish();
        Grant(tallies);
        if (bChanged && verdict != Verdict::Dropped) heard = tallies.heard;
    }
    if (heard) heard();
}

LogInRefusals::Hold LogInRefusals::HoldOf(const LogIn& login) {
    if (login.IsEmpty()) return Hold::None;
    // What is under way never holds back, so this needs only the verdicts.
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    return Rule::Decide(KnownOf(tallies, login, Kind::LogIn)).hold;
}

bool LogInRefusals::IsHeldBack(const LogIn& login) {
    return HoldOf(login) != Hold::None;
}

bool LogInRefusals::IsAccepted(const LogIn& login) {
    if (login.IsEmpty()) return false;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    return Book::ServiceIn(tallies.Find(login.account), login.sService).bAccepted;
}

int LogInRefusals::RefusedOf(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Book::Account* services = tallies.Find(account);
    return services ? std::min(kMax, Book::TotalOf(*services)) : 0;
}

void LogInRefusals::AddUpTo(const LogIn& login, int iRefused) {
    if (login.IsEmpty() || iRefused <= 0) return;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([login, iRefused](Accounts& book) { Book::AddUpTo(book, login, iRefused); });
    tallies.confirmed.erase({login.account, login.sService});
    Grant(tallies);
}

void LogInRefusals::Spend(const LogIn& login) {
    AddUpTo(login, kMax);
}

void LogInRefusals::Doubt(const LogIn& login) {
    if (login.IsEmpty()) return;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.confirmed.erase({login.account, login.sService});
}

void LogInRefusals::Forget(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([account](Accounts& book) { Book::Forget(book, account, nullptr); });
    Grant(tallies);
}

void LogInRefusals::Forget(const QByteArray& account, const QStringList& services) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([account, services](Accounts& book) { Book::Forget(book, account, &services); });
    Grant(tallies);
}

void LogInRefusals::ForgetAll() {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([](Accounts& book) { book.clear(); });
    tallies.confirmed.clear();
    Grant(tallies);
}

void LogInRefusals::Flush() {
    Tallies& tallies = Tallies::Instance();
    std::unique_lock lock(tallies.mutex);
    tallies.Flush(lock);
}

void LogInRefusals::Holds(const QList<QByteArray>& accounts) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.held.emplace(accounts.begin(), accounts.end());
    tallies.Publish();
}

void LogInRefusals::OnCounted(std::function<void()> heard) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.heard = std::move(heard);
}
