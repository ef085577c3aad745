#include "platform/LogInRefusals.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/DataProtection.h"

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

struct Tallies {
    std::mutex mutex;
    Book book;
    std::map<QByteArray, int> underWay;  // attempts of this process that have not ended, by account
    std::function<void()> heard;

    static Tallies& Instance() {
        static Tallies tallies;
        return tallies;
    }

    const Services* Find(const QByteArray& account) const {
        const auto it = book.find(account);
        return it != book.end() ? &it->second : nullptr;
    }

    /// Takes empty entries away, so that the book holds only what tells something.
    void Prune(const QByteArray& account) {
        const auto it = book.find(account);
        if (it == book.end()) return;
        std::erase_if(it->second, [](const auto& entry) { return entry.second == Service{}; });
        if (it->second.empty()) book.erase(it);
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
    const QByteArray account =
        DataProtection::KeyedHash((url.host().toLower() + '\n' + sUserName + '\n' + sPassword).toUtf8());
    return {account, ServiceOf(url)};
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

/// An attempt unless the log-in is held back. `bBounded` also holds it back, before a first refusal, while those
/// under way would bring the account to `kMax`.
bool TryBegin(const LogInRefusals::LogIn& login, bool bBounded) {
    if (login.IsEmpty()) return true;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const Services* services = tallies.Find(login.account);
    int& iUnderWay = tallies.underWay[login.account];
    if (services && IsAcceptedIn(*services, login.sService)) {
        ++iUnderWay;
        return true;
    }
    const int iRefused = services ? TotalOf(*services) : 0;
    // A path that cannot wait is not held back before a first refusal: the credentials may well be right, and
    // requests that go out together, such as those of several cameras behind one address, would fail.
    const bool bFull = iRefused + iUnderWay >= kMax;
    if (iRefused >= kMax || (bFull && (bBounded || iRefused > 0))) {
        if (iUnderWay == 0) tallies.underWay.erase(login.account);
        return false;
    }
    ++iUnderWay;
    return true;
}

}  // namespace

LogInRefusals::Attempt LogInRefusals::Attempt::Begin(const LogIn& login) {
    Attempt attempt;
    if (!TryBegin(login, false)) return attempt;
    attempt._login = login;
    attempt._bValid = true;
    return attempt;
}

Task<LogInRefusals::Attempt> LogInRefusals::Attempt::BeginAsync(LogIn login, CancelToken cancel) {
    for (;;) {
        if (TryBegin(login, true)) {
            Attempt attempt;
            attempt._login = std::move(login);
            attempt._bValid = true;
            co_return attempt;
        }
        if (IsHeldBack(login)) co_return Attempt();
        if (!co_await Delay(kTurnPoll, cancel)) co_return Attempt();
    }
}

void LogInRefusals::Attempt::Refused() {
    End(1);
}

void LogInRefusals::Attempt::Accepted() {
    End(-1);
}

void LogInRefusals::Attempt::End(int iVerdict) {
    if (!std::exchange(_bValid, false) || _login.IsEmpty()) return;
    Tallies& tallies = Tallies::Instance();
    std::function<void()> heard;
    {
        const std::scoped_lock lock(tallies.mutex);
        if (const auto it = tallies.underWay.find(_login.account); it != tallies.underWay.end()) {
            if (--it->second <= 0) tallies.underWay.erase(it);
        }
        if (iVerdict == 0) return;
        Services& services = tallies.book[_login.account];
        const int iTotal = TotalOf(services);
        Service& service = services[_login.sService];
        const Service before = service;
        if (iVerdict > 0) {
            service.bAccepted = false;
            if (iTotal < kMax) ++service.iRefused;
        } else {
            service = {0, true};
        }
        if (service != before) heard = tallies.heard;
        tallies.Prune(_login.account);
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
    const std::scoped_lock lock(tallies.mutex);
    Services& services = tallies.book[login.account];
    const int iTotal = TotalOf(services);
    Service& service = services[login.sService];
    service.bAccepted = false;
    service.iRefused += std::max(0, std::min(kMax, iRefused) - iTotal);
    tallies.Prune(login.account);
}

void LogInRefusals::Spend(const LogIn& login) {
    AddUpTo(login, kMax);
}

void LogInRefusals::Forget(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.book.erase(account);
}

void LogInRefusals::ForgetAll() {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.book.clear();
}

void LogInRefusals::OnCounted(std::function<void()> heard) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.heard = std::move(heard);
}
