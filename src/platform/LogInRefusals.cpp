#include "platform/LogInRefusals.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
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

namespace {

using LogInRefusals::kMax;

/// How often a log-in that waits for its turn looks again; those under way end with the answer to one request.
constexpr std::chrono::milliseconds kTurnPoll{50};

/// What one service has made of an account's credentials.
struct Service {
    int iRefused = 0;        ///< since its last acceptance
    bool bAccepted = false;  ///< it has taken them, and not refused them since

    bool operator==(const Service&) const = default;
};

/// What the services of one account have made of its credentials.
struct Services {
    std::map<QString, Service> services;
    int iSince = 0;  ///< refusals since the latest acceptance of any of its services
    /// Since then a service that had accepted the credentials has refused them: the password has changed on the
    /// device, and its other services that accepted them would refuse them too.
    bool bTurned = false;
    qint64 iChanged = 0;  ///< when a verdict last changed them, in seconds since the epoch

    bool empty() const { return services.empty(); }
    /// The verdicts alike, whenever they came.
    bool operator==(const Services& other) const {
        return services == other.services && iSince == other.iSince && bTurned == other.bTurned;
    }
};
/// Every account that a service has refused or accepted.
using Book = std::map<QByteArray, Services>;

/// The refusals of an account in all, each service's since its own last acceptance.
int TotalOf(const Services& account) {
    int iTotal = 0;
    for (const auto& [sService, service] : account.services) iTotal += service.iRefused;
    return iTotal;
}

Service ServiceIn(const Services* account, const QString& sService) {
    if (!account) return {};
    const auto it = account->services.find(sService);
    return it != account->services.end() ? it->second : Service{};
}

/// The refusals since the latest acceptance are some of those that the services keep.
void Tidy(Services& account) {
    account.iSince = std::clamp(account.iSince, 0, std::min(kMax, TotalOf(account)));
    if (account.iSince == 0) account.bTurned = false;
}

/// One more refusal at a service, which ends its acceptance.
void AddRefusal(Services& account, const QString& sService) {
    Service& service = account.services[sService];
    service.iRefused = std::min(kMax, service.iRefused + 1);
    if (service.bAccepted) account.bTurned = true;
    service.bAccepted = false;
    account.iSince = std::min(kMax, account.iSince + 1);
}

/// Where the processes of a profile keep the book, and the lock of its changes.
QString StorePath() {
    return Folders::Config() + "/log-in-refusals.json";
}

/// The book as the file holds it, written over what the file held: members that a later version adds, to the file or
/// to an entry, are kept for it.
QByteArray Encode(const Book& book, const QJsonObject& stored) {
    const QJsonObject storedAccounts = stored["accounts"].toObject();
    QJsonObject accounts;
    for (const auto& [account, services] : book) {
        const QJsonObject storedEntries = storedAccounts[QString::fromLatin1(account)].toObject();
        QJsonObject entries;
        if (services.iSince > 0) entries["since"] = services.iSince;
        if (services.bTurned) entries["turned"] = true;
        if (services.iChanged > 0) entries["changed"] = services.iChanged;
        for (const auto& [sService, service] : services.services) {
            QJsonObject fields = storedEntries[sService].toObject();
            fields["refused"] = service.iRefused;
            fields["accepted"] = service.bAccepted;
            entries.insert(sService, fields);
        }
        accounts.insert(QString::fromLatin1(account), entries);
    }
    QJsonObject file = stored;
    file["accounts"] = accounts;
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

/// What the file holds; entries that make no sense are left out, so that a hand-edited file cannot lock a camera.
Book Decode(const QJsonObject& stored) {
    Book book;
    const QJsonObject accounts = stored["accounts"].toObject();
    for (auto account = accounts.begin(); account != accounts.end(); ++account) {
        const QJsonObject entries = account->toObject();
        Services services;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            const QJsonObject fields = entry->toObject();
            const Service service{std::clamp(fields["refused"].toInt(), 0, kMax), fields["accepted"].toBool()};
            if (service != Service{} && entry.key().contains("://")) services.services[entry.key()] = service;
        }
        services.iSince = entries["since"].toInt();
        services.bTurned = entries["turned"].toBool();
        services.iChanged = entries["changed"].toInteger();
        Tidy(services);
        if (!services.empty()) book[account.key().toLatin1()] = std::move(services);
    }
    return book;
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
Book Load(const QString& sPath, Stamp& stamp, QJsonObject* stored = nullptr) {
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
    return Decode(document.object());
}

/// Milliseconds since the epoch: attempts under way are compared across processes, which share no steady clock.
qint64 Now() {
    return QDateTime::currentMSecsSinceEpoch();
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
    qint64 iUntil = 0;  ///< milliseconds since the epoch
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
        const qint64 iNow = Now();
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
                                        {"until", underWay.iUntil}});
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
};

struct Tallies {
    std::mutex mutex;
    Book book;    // as the file held it when it was read last, with this process's changes
    Stamp stamp;  // of the file as it was read
    QString sPath;
    std::vector<Own> underWay;  // this process's attempts that have not ended
    std::uint64_t iLastId = 0;
    QString sProcess = ProcessKey(::getpid());
    std::function<void()> heard;

    /// A change that the book has taken and the file not yet, with the attempt whose verdict it is.
    struct Unwritten {
        std::function<void(Book&)> change;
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
                                 new (&child.wake) std::condition_variable;
                                 child.bWriter = false;
                                 child.writing.reset();
                                 child.held.reset();
                                 child.stamp = {};
                                 child.sProcess = ProcessKey(::getpid());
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
            Book loaded = Load(sNow, now, &stored);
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

    const Services* Find(const QByteArray& account) {
        Read();
        const auto it = book.find(account);
        return it != book.end() ? &it->second : nullptr;
    }

    /// Drops this process's attempts whose time is up.
    void DropTimedOut() {
        const qint64 iNow = Now();
        std::erase_if(underWay, [&](const Own& own) { return own.iUntil <= iNow; });
    }

    /// Under `mutex` and the lock of the file of attempts under way, where it could be opened: the attempts of every
    /// process on the log-in's account and on its service.
    std::pair<int, int> UnderWayOn(const LogInRefusals::LogIn& login, const UnderWayFile* file) {
        DropTimedOut();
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

    /// What this process has under way for the other processes: its attempts, and those whose verdicts are on their
    /// way to the file.
    std::vector<UnderWay> Shown() const {
        std::vector<UnderWay> shown(underWay.begin(), underWay.end());
        shown.insert(shown.end(), onTheirWay.begin(), onTheirWay.end());
        return shown;
    }

    /// Tells the other processes what this one has under way.
    void Publish() {
        UnderWayFile file(UnderWayPath());
        if (!file.Open(sProcess)) return;
        DropTimedOut();
        file.Write(Shown(), held);
    }

    static QString UnderWayPath() { return Folders::Config() + "/log-ins-under-way.json"; }

    /// Makes the change to what this process knows at once, and to the file on the writer's thread: verdicts come on
    /// the UI thread too, and a write waits for the file's lock and for the disk. True when it changes anything.
    /// Under `mutex`. `iAttempt` stays under way for the other processes until the change is in the file.
    bool Change(const std::function<void(Book&)>& change, std::uint64_t iAttempt = 0) {
        // Most verdicts change nothing, such as each acceptance of a service that has accepted before.
        Read();
        Book trial = book;
        change(trial);
        if (trial == book) return false;
        // What the accounts that it changes were told last, so that those that no camera holds go in time.
        const auto stamped = [change, iNow = QDateTime::currentSecsSinceEpoch()](Book& changed) {
            const Book before = changed;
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
            std::optional<std::pair<Book, Stamp>> written;
            try {
                const FileLock fileLock(sStore + ".lock");
                Stamp now;
                QJsonObject stored;
                const Book current = Load(sStore, now, &stored);
                Book changed = current;
                change(changed);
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
                    FileSystem::ReplaceFile(sStore, Encode(changed, stored), FileSystem::Access::Private);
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

/// Takes empty entries away, so that the book holds only what tells something.
void Prune(Book& book, const QByteArray& account) {
    const auto it = book.find(account);
    if (it == book.end()) return;
    std::erase_if(it->second.services, [](const auto& entry) { return entry.second == Service{}; });
    Tidy(it->second);
    if (it->second.empty()) book.erase(it);
}

/// Adds refusals to a service where its account has fewer than `iUpTo` in all, and ends its acceptance.
void AddRefusals(Book& book, const LogInRefusals::LogIn& login, int iUpTo) {
    Services& account = book[login.account];
    const int iAdded = std::max(0, std::min(kMax, iUpTo) - TotalOf(account));
    Service& service = account.services[login.sService];
    service.bAccepted = false;
    service.iRefused += iAdded;
    account.iSince += iAdded;
    Prune(book, login.account);
}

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
      _iId(other._iId) {}

LogInRefusals::Attempt& LogInRefusals::Attempt::operator=(Attempt&& other) noexcept {
    if (this != &other) {
        End(0);
        _login = std::move(other._login);
        _bValid = std::exchange(other._bValid, false);
        _answer = other._answer;
        _iId = other._iId;
    }
    return *this;
}

LogInRefusals::Attempt::~Attempt() {
    End(0);
}

namespace {

/// What the count answers a log-in, given what its account has under way in all processes and on its service.
///
/// A service that has refused these credentials itself is held back once the account has had its `kMax` refusals.
/// One that has not is not held back by refusals elsewhere, such as a working camera behind the address of a refusing
/// one at another port: it gets its own try, one attempt at a time, and once it has refused, the account's four hold
/// it back too. So a wrong password costs a device `kMax` and at most one more for each of its services that had not
/// been tried. Beyond that try, each attempt under way counts as a refusal would, since a wrong password (or one
/// changed on the device) refuses every request that carries it: with the refusals since the latest acceptance on the
/// account, the attempts under way never pass `kMax`; at a service that has refused, with all the account's refusals;
/// at one that has accepted, with none but its own, until a service that had accepted has refused (the password has
/// changed on the device): from then on it has its own try, and beyond it counts as one that has not been tried.
/// Refusals before the latest acceptance hold back only the services that gave them.
LogInRefusals::Turn Decide(const Services* account, const QString& sService, int iUnderWay, int iUnderWayHere) {
    using LogInRefusals::Turn;
    const Service own = ServiceIn(account, sService);
    const int iRefused = account ? TotalOf(*account) : 0;
    const int iSince = account ? account->iSince : 0;
    if (own.iRefused > 0) {
        if (iRefused >= kMax) return Turn::HeldBack;
        return iRefused + iUnderWay < kMax ? Turn::Go : Turn::Wait;
    }
    // Once a service that had accepted has refused, the others that accepted have their own try, and beyond it
    // count the refusals since the latest acceptance as a service that has not been tried does.
    const bool bTurned = account && account->bTurned;
    if ((!own.bAccepted || bTurned) && iUnderWayHere == 0) return Turn::Go;
    // Else a service that has accepted is not kept back by refusals elsewhere: they may be another camera's behind
    // the same address, and a stream through a tunnel needs two places at once.
    const int iCounted = own.bAccepted && !bTurned ? 0 : iSince;
    return iCounted + iUnderWay < kMax ? Turn::Go : Turn::Wait;
}

/// What the count answers now, and with `Turn::Go` and `bTake`, the attempt taken: its id, 0 for an empty log-in.
std::pair<LogInRefusals::Turn, std::uint64_t> TryBegin(const LogInRefusals::LogIn& login,
                                                       std::chrono::milliseconds timeout, bool bTake) {
    using LogInRefusals::Turn;
    if (login.IsEmpty()) return {Turn::Go, 0};
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    // Under the lock of the file of attempts under way, which every process takes to add one: two processes cannot
    // both take the last place. The book is read under it too, so that a verdict that another process has written
    // meanwhile is known here before its attempt leaves that file.
    UnderWayFile file(Tallies::UnderWayPath());
    const bool bShared = file.Open(tallies.sProcess);
    const Services* services = tallies.Find(login.account);
    const auto [iUnderWay, iUnderWayHere] = tallies.UnderWayOn(login, bShared ? &file : nullptr);
    const Turn turn = Decide(services, login.sService, iUnderWay, iUnderWayHere);
    if (turn != Turn::Go || !bTake) return {turn, 0};
    Own own;
    own.account = login.account;
    own.sService = login.sService;
    own.iUntil = Now() + std::max<qint64>(timeout.count(), 0);
    own.iId = ++tallies.iLastId;
    tallies.underWay.push_back(own);
    if (bShared) file.Write(tallies.Shown(), tallies.held);
    return {turn, own.iId};
}

/// Whether a service of the account that had accepted its credentials has refused them since.
bool IsTurned(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Services* services = tallies.Find(account);
    return services && services->bTurned;
}

}  // namespace

LogInRefusals::Attempt LogInRefusals::Attempt::Begin(const LogIn& login, std::chrono::milliseconds timeout,
                                                     Kind kind) {
    Attempt attempt;
    if (kind == Kind::Session && !login.IsEmpty() && !IsTurned(login.account)) {
        // A request of an accepted session takes no place: the camera judged its credentials at the log-in.
        attempt._answer = Turn::Go;
    } else {
        std::tie(attempt._answer, attempt._iId) = TryBegin(login, timeout, true);
    }
    if (attempt._answer != Turn::Go) return attempt;
    attempt._login = login;
    attempt._bValid = true;
    return attempt;
}

Task<LogInRefusals::Attempt> LogInRefusals::Attempt::BeginAsync(LogIn login, std::chrono::milliseconds timeout,
                                                                CancelToken cancel, Kind kind) {
    for (;;) {
        Attempt attempt = Begin(login, timeout, kind);
        if (attempt.Answer() != Turn::Wait) co_return attempt;
        // Those under way end with the answers to their requests, here or in another process.
        if (!co_await Delay(kTurnPoll, cancel)) co_return attempt;
    }
}

LogInRefusals::Turn LogInRefusals::TurnOf(const LogIn& login) {
    return TryBegin(login, {}, false).first;
}

void LogInRefusals::Attempt::Refused() {
    End(1);
}

void LogInRefusals::Attempt::Accepted() {
    End(-1);
}

void LogInRefusals::Attempt::Dropped() {
    End(0);
}

void LogInRefusals::Attempt::Unanswered() {
    End(0);
}

void LogInRefusals::Attempt::End(int iVerdict) {
    if (!std::exchange(_bValid, false) || _login.IsEmpty()) return;
    _answer = Turn::HeldBack;
    Tallies& tallies = Tallies::Instance();
    std::function<void()> heard;
    {
        const std::scoped_lock lock(tallies.mutex);
        // A verdict that comes after the attempt's time-out still counts: the camera has counted it.
        const auto verdict = [login = _login, iVerdict](Book& book) {
            Services& account = book[login.account];
            if (iVerdict > 0) {
                AddRefusal(account, login.sService);
            } else {
                account.services[login.sService] = {0, true};
                account.iSince = 0;
                account.bTurned = false;
            }
        };
        const bool bChanged = iVerdict != 0 && tallies.Change(verdict, _iId);
        // For the other processes it stays under way until its verdict is in the file.
        const auto own = std::ranges::find(tallies.underWay, _iId, &Own::iId);
        if (own != tallies.underWay.end()) {
            if (bChanged) tallies.onTheirWay.push_back(*own);
            tallies.underWay.erase(own);
        }
        tallies.Publish();
        if (bChanged) heard = tallies.heard;
    }
    if (heard) heard();
}

bool LogInRefusals::IsHeldBack(const LogIn& login) {
    if (login.IsEmpty()) return false;
    // What is under way never holds back, so this needs only the verdicts.
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    return Decide(tallies.Find(login.account), login.sService, 0, 0) == Turn::HeldBack;
}

LogInRefusals::Hold LogInRefusals::HoldOf(const LogIn& login) {
    return IsHeldBack(login) ? Hold::Refused : Hold::None;
}

bool LogInRefusals::IsAccepted(const LogIn& login) {
    if (login.IsEmpty()) return false;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    return ServiceIn(tallies.Find(login.account), login.sService).bAccepted;
}

int LogInRefusals::RefusedOf(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Services* services = tallies.Find(account);
    return services ? std::min(kMax, TotalOf(*services)) : 0;
}

void LogInRefusals::AddUpTo(const LogIn& login, int iRefused) {
    if (login.IsEmpty() || iRefused <= 0) return;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([login, iRefused](Book& book) { AddRefusals(book, login, iRefused); });
}

void LogInRefusals::Spend(const LogIn& login) {
    AddUpTo(login, kMax);
}

void LogInRefusals::Doubt(const LogIn&) {}

void LogInRefusals::Forget(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([account](Book& book) {
        const auto it = book.find(account);
        if (it == book.end()) return;
        // That a service took these credentials stays true until it refuses them. Forgetting it would let a
        // refusal for want of a right, such as an ONVIF NotAuthorized to a User-level account, pass for a wrong
        // password again.
        for (auto& [sService, service] : it->second.services) service.iRefused = 0;
        Prune(book, account);
    });
}

void LogInRefusals::Forget(const QByteArray& account, const QStringList& services) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([account, services](Book& book) {
        const auto it = book.find(account);
        if (it == book.end()) return;
        for (auto& [sService, service] : it->second.services) {
            if (services.contains(sService)) service.iRefused = 0;
        }
        Prune(book, account);
    });
}

void LogInRefusals::ForgetAll() {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([](Book& book) { book.clear(); });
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
