#include "platform/LogInRefusals.h"

#include <map>
#include <mutex>
#include <utility>

#include <QCryptographicHash>
#include <QUrl>

namespace {

/// How often a log-in that waits for its turn looks again; those under way end with the answer to one request.
constexpr std::chrono::milliseconds kTurnPoll{50};

/// The refused log-ins of an account, and those under way.
struct Tally {
    int iRefused = 0;
    int iUnderWay = 0;
};

struct Tallies {
    std::mutex mutex;
    std::map<QByteArray, Tally> accounts;
    std::function<void()> heard;

    static Tallies& Instance() {
        static Tallies tallies;
        return tallies;
    }
};

}  // namespace

QByteArray LogInRefusals::AccountOf(const QString& sHost, const QString& sUserName, const QString& sPassword) {
    if (sUserName.isEmpty()) return {};
    // A camera's address may come with a scheme, a port and a path; its log-ins all go to the one device.
    const QString sTrimmed = sHost.trimmed();
    const QUrl url(sTrimmed.contains("://") ? sTrimmed : "http://" + sTrimmed);
    const QString sDevice = url.host().isEmpty() ? sTrimmed : url.host();
    return QCryptographicHash::hash((sDevice.toLower() + '\n' + sUserName + '\n' + sPassword).toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex();
}

LogInRefusals::Attempt::Attempt(Attempt&& other) noexcept
    : _account(std::move(other._account)), _bValid(std::exchange(other._bValid, false)) {}

LogInRefusals::Attempt& LogInRefusals::Attempt::operator=(Attempt&& other) noexcept {
    if (this != &other) {
        End(0);
        _account = std::move(other._account);
        _bValid = std::exchange(other._bValid, false);
    }
    return *this;
}

LogInRefusals::Attempt::~Attempt() {
    End(0);
}

LogInRefusals::Attempt LogInRefusals::Attempt::Begin(const QByteArray& account) {
    return TryBegin(account, false);
}

Task<LogInRefusals::Attempt> LogInRefusals::Attempt::BeginAsync(QByteArray account, CancelToken cancel) {
    for (;;) {
        Attempt attempt = TryBegin(account, true);
        if (attempt.IsValid() || IsSpent(account)) co_return attempt;
        if (!co_await Delay(kTurnPoll, cancel)) co_return Attempt();
    }
}

LogInRefusals::Attempt LogInRefusals::Attempt::TryBegin(const QByteArray& account, bool bBounded) {
    Attempt attempt;
    if (!account.isEmpty()) {
        Tallies& tallies = Tallies::Instance();
        const std::scoped_lock lock(tallies.mutex);
        Tally& tally = tallies.accounts[account];
        // A path that cannot wait is not held back before a first refusal: the credentials may well be right, and
        // requests that go out together, such as those of several cameras behind one address, would fail.
        const bool bFull = tally.iRefused + tally.iUnderWay >= kMax;
        if (bFull && (bBounded || tally.iRefused > 0)) {
            if (tally.iRefused == 0 && tally.iUnderWay == 0) tallies.accounts.erase(account);
            return attempt;
        }
        ++tally.iUnderWay;
    }
    attempt._account = account;
    attempt._bValid = true;
    return attempt;
}

void LogInRefusals::Attempt::Refused() {
    End(1);
}

void LogInRefusals::Attempt::Accepted() {
    End(-1);
}

void LogInRefusals::Attempt::End(int iRefusals) {
    if (!std::exchange(_bValid, false) || _account.isEmpty()) return;
    Tallies& tallies = Tallies::Instance();
    std::function<void()> heard;
    {
        const std::scoped_lock lock(tallies.mutex);
        const auto it = tallies.accounts.find(_account);
        if (it == tallies.accounts.end()) return;  // forgotten meanwhile
        Tally& tally = it->second;
        const int iBefore = tally.iRefused;
        tally.iUnderWay = std::max(0, tally.iUnderWay - 1);
        tally.iRefused = iRefusals < 0 ? 0 : std::min(kMax, tally.iRefused + iRefusals);
        if (tally.iRefused != iBefore) heard = tallies.heard;
        if (tally.iRefused == 0 && tally.iUnderWay == 0) tallies.accounts.erase(it);
    }
    if (heard) heard();
}

int LogInRefusals::RefusedOf(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const auto it = tallies.accounts.find(account);
    return it != tallies.accounts.end() ? it->second.iRefused : 0;
}

void LogInRefusals::AddUpTo(const QByteArray& account, int iRefused) {
    if (account.isEmpty() || iRefused <= 0) return;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    int& iKnown = tallies.accounts[account].iRefused;
    iKnown = std::max(iKnown, std::min(kMax, iRefused));
}

void LogInRefusals::OnCounted(std::function<void()> heard) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.heard = std::move(heard);
}

bool LogInRefusals::IsSpent(const QByteArray& account) {
    if (account.isEmpty()) return false;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    const auto it = tallies.accounts.find(account);
    return it != tallies.accounts.end() && it->second.iRefused >= kMax;
}

void LogInRefusals::Spend(const QByteArray& account) {
    AddUpTo(account, kMax);
}

void LogInRefusals::Forget(const QByteArray& account) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.accounts.erase(account);
}

void LogInRefusals::ForgetAll() {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.accounts.clear();
}
