#include "platform/LogInRefusals.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include <sys/stat.h>

#include <QFile>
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

/// The services of one account.
using Services = std::map<QString, Service>;
/// Every account that a service has refused or accepted.
using Book = std::map<QByteArray, Services>;

int TotalOf(const Services& services) {
    int iTotal = 0;
    for (const auto& [sService, service] : services) iTotal += service.iRefused;
    return std::min(kMax, iTotal);
}

bool IsAcceptedIn(const Services& services, const QString& sService) {
    const auto it = services.find(sService);
    return it != services.end() && it->second.bAccepted;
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
        for (const auto& [sService, service] : services) {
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
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            const QJsonObject fields = entry->toObject();
            const Service service{std::clamp(fields["refused"].toInt(), 0, kMax), fields["accepted"].toBool()};
            if (service != Service{} && entry.key().contains("://")) {
                book[account.key().toLatin1()][entry.key()] = service;
            }
        }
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

/// What the file holds: nothing when it is missing, and an empty book when it is damaged, which is set aside. Better
/// four more tries than a camera that is never asked again. Throws when it cannot be read.
Book Load(const QString& sPath, Stamp& stamp, QJsonObject* stored = nullptr) {
    stamp = Stamp::Of(sPath);
    if (stamp.size < 0) return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(FileSystem::ReadFile(sPath, 1 << 24), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        FileSystem::SetAside(sPath);
        stamp = {};
        return {};
    }
    if (stored) *stored = document.object();
    return Decode(document.object());
}

struct Tallies {
    std::mutex mutex;
    Book book;    // as the file held it when it was read last, with this process's changes
    Stamp stamp;  // of the file as it was read
    QString sPath;
    std::map<QByteArray, int> underWay;  // attempts of this process that have not ended, by account
    std::function<void()> heard;

    static Tallies& Instance() {
        static Tallies tallies;
        return tallies;
    }

    /// Reads the file again where another process has replaced it since. Under `mutex`. A file that cannot be read
    /// leaves what this process knows.
    void Read() {
        try {
            const QString sNow = StorePath();
            if (sNow == sPath && Stamp::Of(sNow) == stamp) return;
            sPath = sNow;
            Stamp now;
            Book loaded = Load(sNow, now);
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

    /// Makes the change to what the file holds now, under the lock of all processes, and writes it back when it
    /// changes anything. True when it did, or would have where the file cannot be written. Called with `lock` held on
    /// `mutex`, which it lets go meanwhile: another process may keep the file's lock for seconds, and the decisions of
    /// this one, such as those of the UI thread, must not wait for it. The file's lock also keeps this process's
    /// threads apart, since each takes it anew.
    bool Change(std::unique_lock<std::mutex>& lock, const std::function<void(Book&)>& change) {
        // Most verdicts change nothing, such as each acceptance of a service that has accepted before.
        Read();
        Book trial = book;
        change(trial);
        if (trial == book) return false;
        const QString sStore = StorePath();
        lock.unlock();
        std::optional<std::pair<Book, Stamp>> written;
        bool bChanged = true;
        try {
            const FileLock fileLock(sStore + ".lock");
            Stamp now;
            QJsonObject stored;
            const Book current = Load(sStore, now, &stored);
            Book changed = current;
            change(changed);
            bChanged = changed != current;
            if (bChanged) {
                FileSystem::ReplaceFile(sStore, Encode(changed, stored), FileSystem::Access::Private);
                now = Stamp::Of(sStore);
            }
            written.emplace(std::move(changed), now);
        } catch (const std::exception&) {
        }
        lock.lock();
        if (written && sStore == sPath) {
            // A thread that wrote after this one has a later stamp, which the next decision reads again.
            std::tie(book, stamp) = std::move(*written);
        } else {
            // Without the file this process still keeps to what it knows.
            change(book);
        }
        return bChanged;
    }
};

/// Takes empty entries away, so that the book holds only what tells something.
void Prune(Book& book, const QByteArray& account) {
    const auto it = book.find(account);
    if (it == book.end()) return;
    std::erase_if(it->second, [](const auto& entry) { return entry.second == Service{}; });
    if (it->second.empty()) book.erase(it);
}

/// Adds refusals to a service where its account has fewer than `iUpTo` in all, and ends its acceptance.
void AddRefusals(Book& book, const LogInRefusals::LogIn& login, int iUpTo) {
    Services& services = book[login.account];
    const int iTotal = TotalOf(services);
    Service& service = services[login.sService];
    service.bAccepted = false;
    service.iRefused += std::max(0, std::min(kMax, iUpTo) - iTotal);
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
    : _login(std::move(other._login)), _bValid(std::exchange(other._bValid, false)) {}

LogInRefusals::Attempt& LogInRefusals::Attempt::operator=(Attempt&& other) noexcept {
    if (this != &other) {
        End(0);
        _login = std::move(other._login);
        _bValid = std::exchange(other._bValid, false);
    }
    return *this;
}

LogInRefusals::Attempt::~Attempt() {
    End(0);
}

namespace {

/// Go unless the log-in is held back. `bBounded` also says wait, before a first refusal, while those under way would
/// bring the account to `kMax`. `bTake` takes the attempt where it may go.
LogInRefusals::Turn TryBegin(const LogInRefusals::LogIn& login, bool bBounded, bool bTake = true) {
    using LogInRefusals::Turn;
    if (login.IsEmpty()) return Turn::Go;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Services* services = tallies.Find(login.account);
    const auto found = tallies.underWay.find(login.account);
    const int iUnderWay = found != tallies.underWay.end() ? found->second : 0;
    const auto take = [&] {
        if (bTake) ++tallies.underWay[login.account];
        return Turn::Go;
    };
    if (services && IsAcceptedIn(*services, login.sService)) return take();
    const int iRefused = services ? TotalOf(*services) : 0;
    if (iRefused >= kMax) return Turn::HeldBack;
    // A path that cannot wait is not held back before a first refusal: the credentials may well be right, and
    // requests that go out together, such as those of several cameras behind one address, would fail.
    const bool bFull = iRefused + iUnderWay >= kMax;
    if (bFull && (bBounded || iRefused > 0)) return Turn::Wait;
    return take();
}

}  // namespace

LogInRefusals::Attempt LogInRefusals::Attempt::Begin(const LogIn& login, std::chrono::milliseconds /*timeout*/) {
    Attempt attempt;
    attempt._answer = TryBegin(login, false);
    if (attempt._answer != Turn::Go) return attempt;
    attempt._login = login;
    attempt._bValid = true;
    return attempt;
}

Task<LogInRefusals::Attempt> LogInRefusals::Attempt::BeginAsync(LogIn login, std::chrono::milliseconds /*timeout*/,
                                                                CancelToken cancel) {
    for (;;) {
        Attempt attempt;
        attempt._answer = TryBegin(login, true);
        if (attempt._answer == Turn::Go) {
            attempt._login = std::move(login);
            attempt._bValid = true;
            co_return attempt;
        }
        if (attempt._answer == Turn::HeldBack) co_return attempt;
        if (!co_await Delay(kTurnPoll, cancel)) co_return attempt;
    }
}

LogInRefusals::Turn LogInRefusals::TurnOf(const LogIn& login) {
    return TryBegin(login, false, false);
}

void LogInRefusals::Attempt::Refused() {
    End(1);
}

void LogInRefusals::Attempt::Accepted() {
    End(-1);
}

void LogInRefusals::Attempt::End(int iVerdict) {
    _answer = Turn::HeldBack;
    if (!std::exchange(_bValid, false) || _login.IsEmpty()) return;
    Tallies& tallies = Tallies::Instance();
    std::function<void()> heard;
    {
        std::unique_lock lock(tallies.mutex);
        // It stays under way until its verdict is in the book, which it may wait for with the lock let go.
        const bool bChanged = iVerdict != 0 && tallies.Change(lock, [&](Book& book) {
            if (iVerdict > 0) {
                AddRefusals(book, _login, TotalOf(book[_login.account]) + 1);
            } else {
                book[_login.account][_login.sService] = {0, true};
            }
        });
        if (const auto it = tallies.underWay.find(_login.account); it != tallies.underWay.end()) {
            if (--it->second <= 0) tallies.underWay.erase(it);
        }
        if (bChanged) heard = tallies.heard;
    }
    if (heard) heard();
}

bool LogInRefusals::IsHeldBack(const LogIn& login) {
    if (login.IsEmpty()) return false;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Services* services = tallies.Find(login.account);
    return services && !IsAcceptedIn(*services, login.sService) && TotalOf(*services) >= kMax;
}

bool LogInRefusals::IsAccepted(const LogIn& login) {
    if (login.IsEmpty()) return false;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Services* services = tallies.Find(login.account);
    return services && IsAcceptedIn(*services, login.sService);
}

int LogInRefusals::RefusedOf(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Services* services = tallies.Find(account);
    return services ? TotalOf(*services) : 0;
}

void LogInRefusals::AddUpTo(const LogIn& login, int iRefused) {
    if (login.IsEmpty() || iRefused <= 0) return;
    Tallies& tallies = Tallies::Instance();
    std::unique_lock lock(tallies.mutex);
    tallies.Change(lock, [&](Book& book) { AddRefusals(book, login, iRefused); });
}

void LogInRefusals::Spend(const LogIn& login) {
    AddUpTo(login, kMax);
}

void LogInRefusals::Forget(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    std::unique_lock lock(tallies.mutex);
    tallies.Change(lock, [&](Book& book) {
        const auto it = book.find(account);
        if (it == book.end()) return;
        // That a service took these credentials stays true until it refuses them. Forgetting it would let a
        // refusal for want of a right, such as an ONVIF NotAuthorized to a User-level account, pass for a wrong
        // password again.
        for (auto& [sService, service] : it->second) service.iRefused = 0;
        Prune(book, account);
    });
}

void LogInRefusals::Forget(const QByteArray& account, const QStringList& services) {
    Tallies& tallies = Tallies::Instance();
    std::unique_lock lock(tallies.mutex);
    tallies.Change(lock, [&](Book& book) {
        const auto it = book.find(account);
        if (it == book.end()) return;
        for (auto& [sService, service] : it->second) {
            if (services.contains(sService)) service.iRefused = 0;
        }
        Prune(book, account);
    });
}

void LogInRefusals::ForgetAll() {
    Tallies& tallies = Tallies::Instance();
    std::unique_lock lock(tallies.mutex);
    tallies.Change(lock, [](Book& book) { book.clear(); });
}

void LogInRefusals::OnCounted(std::function<void()> heard) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.heard = std::move(heard);
}
