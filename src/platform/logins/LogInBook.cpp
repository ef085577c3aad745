#include "platform/logins/LogInBook.h"

#include <algorithm>
#include <functional>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace LogInRefusals::Book {

namespace {

void Tidy(Account& account) {
    // The refusals that turned it are some of those that the services keep.
    if (TotalOf(account) == 0) account.bTurned = false;
    std::erase_if(account.services, [](const auto& entry) { return entry.second == Service{}; });
    if (std::ranges::none_of(account.unanswered, [](const Unanswered& entry) { return !entry.bSession; })) {
        account.iRetryAt = 0;
        account.iRounds = 0;
    }
    for (auto it = account.unanswered.begin();
         account.unanswered.size() > static_cast<std::size_t>(kMostUnanswered) && it != account.unanswered.end();) {
        it = it->bSession ? account.unanswered.erase(it) : std::next(it);
    }
    if (account.unanswered.size() > static_cast<std::size_t>(kMostUnanswered)) {
        account.unanswered.erase(account.unanswered.begin(), account.unanswered.end() - kMostUnanswered);
    }
    if (account.counted.size() > static_cast<std::size_t>(kMostCounted)) {
        account.counted.erase(account.counted.begin(), account.counted.end() - kMostCounted);
    }
    // A hand-made file with a service for every port: those with the fewest refusals go.
    while (account.services.size() > static_cast<std::size_t>(kMostServices)) {
        account.services.erase(
            std::ranges::min_element(account.services, {}, [](const auto& entry) { return entry.second.iRefused; }));
    }
}

/// The bytes that it takes in the file.
qsizetype SizeOf(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).size();
}

void TidyOrErase(Accounts& book, const QByteArray& key) {
    const auto it = book.find(key);
    if (it == book.end()) return;
    Tidy(it->second);
    if (it->second.empty()) book.erase(it);
}

/// One more refusal at a service, which ends its acceptance.
void AddRefusal(Account& account, const QString& sService) {
    Service& service = account.services[sService];
    service.iRefused = std::min(kMax, service.iRefused + 1);
    if (service.bAccepted) account.bTurned = true;
    service.bAccepted = false;
}

/// Whether a log-in without a verdict has had its time at `iNow`. While the account is tried again now and then, its
/// log-ins without a verdict count until a verdict instead.
bool IsOver(const Account& account, const Unanswered& entry, std::int64_t iNow) {
    return entry.iUntil <= iNow && (entry.bSession || account.iRetryAt == 0);
}

/// A log-in that went and got no verdict.
void AddUnanswered(Account& account, Unanswered entry, std::int64_t iNow, std::int64_t iFor) {
    if (account.iRetryAt > 0) {
        // It went as the account was tried again, and got no verdict either: it takes the place of the oldest, and
        // the next try waits twice as long.
        const auto oldest =
            std::ranges::find_if(account.unanswered, [](const Unanswered& each) { return !each.bSession; });
        if (oldest != account.unanswered.end()) account.unanswered.erase(oldest);
        account.iRounds = std::min(kMostRounds, account.iRounds + 1);
        account.iRetryAt = iNow + (iFor << account.iRounds);
        entry.iUntil = account.iRetryAt;
        account.unanswered.push_back(std::move(entry));
        return;
    }
    account.unanswered.push_back(std::move(entry));
    std::int64_t iFirstOver = 0;
    int iCounting = 0;
    for (const Unanswered& each : account.unanswered) {
        if (each.bSession || IsOver(account, each, iNow)) continue;
        ++iCounting;
        iFirstOver = iFirstOver == 0 ? each.iUntil : std::min(iFirstOver, each.iUntil);
    }
    // Now they hold the account back: one log-in goes alone when the first of them would have had its time.
    if (std::min(kMax, TotalOf(account)) + iCounting >= kMax) {
        account.iRetryAt = iFirstOver;
        account.iRounds = 0;
    }
}

}  // namespace

int TotalOf(const Account& account) {
    int iTotal = 0;
    for (const auto& [sService, service] : account.services) iTotal += service.iRefused;
    return iTotal;
}

Service ServiceIn(const Account* account, const QString& sService) {
    if (!account) return {};
    const auto it = account->services.find(sService);
    return it != account->services.end() ? it->second : Service{};
}

Rule::Known KnownOf(const Account* account, const QString& sService, std::int64_t iNow) {
    Rule::Known known;
    if (!account) return known;
    known.iRefused = std::min(kMax, TotalOf(*account));
    known.bTurned = account->bTurned;
    known.bRetry = account->iRetryAt > 0 && account->iRetryAt <= iNow;
    for (const Unanswered& unanswered : account->unanswered) {
        if (IsOver(*account, unanswered, iNow)) continue;
        const bool bOwn = unanswered.sService == sService;
        if (unanswered.bRefused) {
            ++known.iUnsettled;
            known.iOwnUnsettled += bOwn;
        } else if (!unanswered.bSession || account->bTurned) {
            ++known.iUnanswered;
            known.iOwnUnanswered += bOwn;
        }
    }
    const Service own = ServiceIn(account, sService);
    known.iOwnRefused = own.iRefused;
    known.bAccepted = own.bAccepted;
    return known;
}

void Take(Accounts& book, const LogIn& login, Kind kind, Verdict verdict, const QByteArray& id, std::int64_t iNow,
          std::int64_t iFor) {
    if (login.IsEmpty()) return;
    Account& account = book[login.account];
    if (verdict == Verdict::Refused && !id.isEmpty()) {
        if (std::ranges::find(account.counted, id) != account.counted.end()) return TidyOrErase(book, login.account);
        account.counted.push_back(id);
    }
    // An attempt is given up once: its time runs out in the count, and its connection ends without an answer too.
    if (verdict == Verdict::Unanswered && !id.isEmpty() &&
        std::ranges::find(account.unanswered, id, &Unanswered::id) != account.unanswered.end()) {
        return TidyOrErase(book, login.account);
    }
    // A verdict that comes after its attempt's time-out still counts, in place of the log-in without one.
    if (!id.isEmpty()) std::erase_if(account.unanswered, [&](const Unanswered& entry) { return entry.id == id; });
    switch (verdict) {
        case Verdict::Refused:
            // A refused request of an accepted session may be one that the account may not make (a track it has no
            // right to) as well as a changed password: the next log-in tells which.
            if (kind != Kind::LogIn) {
                account.unanswered.push_back({login.sService, id, iNow + iFor, true, true});
                break;
            }
            AddRefusal(account, login.sService);
            account.iRetryAt = 0;  // the camera answers again
            account.iRounds = 0;
            break;
        case Verdict::Accepted:
            account.services[login.sService] = {0, true};
            account.bTurned = false;
            account.iRetryAt = 0;
            account.iRounds = 0;
            std::erase_if(account.unanswered,
                          [&](const Unanswered& entry) { return entry.sService == login.sService; });
            break;
        case Verdict::Unanswered:
            if (kind != Kind::LogIn) {
                account.unanswered.push_back({login.sService, id, iNow + iFor, true});
            } else {
                AddUnanswered(account, {login.sService, id, iNow + iFor, false}, iNow, iFor);
            }
            break;
        case Verdict::Dropped: break;
    }
    // Once the password is known to have changed, the requests of sessions that were lost with their connections
    // before may have been refused as it changed: they count as refusals, which only an acceptance or the user clears.
    if (account.bTurned) {
        std::erase_if(account.unanswered, [&](const Unanswered& entry) {
            if (entry.bSession) AddRefusal(account, entry.sService);
            return entry.bSession;
        });
    }
    TidyOrErase(book, login.account);
}

void AddUpTo(Accounts& book, const LogIn& login, int iUpTo) {
    if (login.IsEmpty()) return;
    Account& account = book[login.account];
    const int iAdded = std::max(0, std::min(kMax, iUpTo) - TotalOf(account));
    Service& service = account.services[login.sService];
    service.bAccepted = false;
    service.iRefused += iAdded;
    TidyOrErase(book, login.account);
}

void Forget(Accounts& book, const QByteArray& key, const QStringList* services) {
    const auto it = book.find(key);
    if (it == book.end()) return;
    const auto mine = [&](const QString& sService) { return !services || services->contains(sService); };
    // That a service took these credentials stays true until it refuses them. Forgetting it would let a refusal for
    // want of a right, such as an ONVIF NotAuthorized to a User-level account, pass for a wrong password again.
    for (auto& [sService, service] : it->second.services) {
        if (mine(sService)) service.iRefused = 0;
    }
    std::erase_if(it->second.unanswered, [&](const Unanswered& entry) { return mine(entry.sService); });
    TidyOrErase(book, key);
}

void Prune(Accounts& book, std::int64_t iNow) {
    for (auto it = book.begin(); it != book.end();) {
        std::erase_if(it->second.unanswered, [&](const Unanswered& entry) { return IsOver(it->second, entry, iNow); });
        Tidy(it->second);
        it = it->second.empty() ? book.erase(it) : std::next(it);
    }
}

QByteArray Encode(const Accounts& book, const QJsonObject& stored, const QByteArray& boot) {
    const QJsonObject storedAccounts = stored["accounts"].toObject();
    QJsonObject accounts;
    for (const auto& [key, account] : book) {
        const QJsonObject storedEntries = storedAccounts[QString::fromLatin1(key)].toObject();
        QJsonObject entries;
        if (account.bTurned) entries["turned"] = true;
        if (account.iChanged > 0) entries["changed"] = account.iChanged;
        if (account.iRetryAt > 0) entries["retry"] = static_cast<qint64>(account.iRetryAt);
        if (account.iRounds > 0) entries["rounds"] = account.iRounds;
        // Requests of sessions are kept apart from the log-ins: earlier versions read every entry of "unanswered" as a
        // log-in without a verdict, and drop what they do not know when they write the file.
        QJsonArray unanswered;
        QJsonArray lost;
        for (const Unanswered& entry : account.unanswered) {
            QJsonObject fields{{"service", entry.sService},
                               {"attempt", QString::fromLatin1(entry.id)},
                               {"until", static_cast<qint64>(entry.iUntil)}};
            if (entry.bRefused) fields["refused"] = true;
            (entry.bSession ? lost : unanswered).append(fields);
        }
        if (!unanswered.isEmpty()) entries["unanswered"] = unanswered;
        if (!lost.isEmpty()) entries["lost"] = lost;
        if (!account.counted.empty()) {
            QJsonArray counted;
            for (const QByteArray& id : account.counted) counted.append(QString::fromLatin1(id));
            entries["counted"] = counted;
        }
        for (const auto& [sService, service] : account.services) {
            QJsonObject fields = storedEntries[sService].toObject();
            fields.remove("refused");
            fields.remove("accepted");
            if (!fields.isEmpty() && SizeOf(fields) > kMostUnknownOfService) fields = {};
            fields["refused"] = service.iRefused;
            fields["accepted"] = service.bAccepted;
            entries.insert(sService, fields);
        }
        accounts.insert(QString::fromLatin1(key), entries);
    }
    QJsonObject file;
    qsizetype iUnknown = 0;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key() == "held" || it.key() == "written") {
            file.insert(it.key(), *it);
        } else if (it.key() != "accounts" && it.key() != "boot") {
            // Those that fit, in the order of their names.
            const qsizetype iSize = SizeOf(QJsonObject{{it.key(), *it}});
            if (iUnknown + iSize > kMostUnknown) continue;
            iUnknown += iSize;
            file.insert(it.key(), *it);
        }
    }
    file["accounts"] = accounts;
    file["boot"] = QString::fromLatin1(boot);
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

Accounts Decode(const QJsonObject& stored, const QByteArray& boot, std::int64_t iNow, std::int64_t iLongest,
                int iMostAccounts) {
    Accounts book;
    const bool bThisBoot = stored["boot"].toString().toLatin1() == boot;
    const QJsonObject accounts = stored["accounts"].toObject();
    // Of too many, the accounts that changed last.
    qint64 iOldest = std::numeric_limits<qint64>::min();
    if (accounts.size() > iMostAccounts) {
        std::vector<qint64> changed;
        changed.reserve(accounts.size());
        for (const QJsonValue entries : accounts) changed.push_back(entries["changed"].toInteger());
        std::ranges::nth_element(changed, changed.begin() + iMostAccounts - 1, std::greater{});
        iOldest = changed[iMostAccounts - 1];
    }
    for (auto it = accounts.begin(); it != accounts.end() && std::ssize(book) < iMostAccounts; ++it) {
        const QJsonObject entries = it->toObject();
        if (entries["changed"].toInteger() < iOldest) continue;
        Account account;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (!entry.key().contains("://")) continue;
            const QJsonObject fields = entry->toObject();
            const Service service{std::clamp(fields["refused"].toInt(), 0, kMax), fields["accepted"].toBool()};
            if (service != Service{}) account.services[entry.key()] = service;
        }
        account.bTurned = entries["turned"].toBool();
        account.iChanged = entries["changed"].toInteger();
        // The boot clock starts again with each boot: times of another boot tell nothing.
        if (bThisBoot) {
            const std::int64_t iRetryAt = entries["retry"].toInteger();
            if (iRetryAt > 0) {
                account.iRetryAt = std::min<std::int64_t>(iRetryAt, iNow + (iLongest << kMostRounds));
                account.iRounds = std::clamp(entries["rounds"].toInt(), 0, kMostRounds);
            }
            for (const bool bSession : {false, true}) {
                for (const QJsonValue value : entries[bSession ? "lost" : "unanswered"].toArray()) {
                    const QJsonObject fields = value.toObject();
                    const QString sService = fields["service"].toString();
                    const std::int64_t iUntil = std::min<std::int64_t>(fields["until"].toInteger(), iNow + iLongest);
                    // The version before kept them under "unanswered", marked.
                    if (sService.contains("://") && (iUntil > iNow || (account.iRetryAt > 0 && !bSession))) {
                        account.unanswered.push_back({sService, fields["attempt"].toString().toLatin1(), iUntil,
                                                      bSession || fields["session"].toBool(),
                                                      bSession && fields["refused"].toBool()});
                    }
                }
            }
        }
        for (const QJsonValue id : entries["counted"].toArray()) account.counted.push_back(id.toString().toLatin1());
        Tidy(account);
        if (!account.empty()) book[it.key().toLatin1()] = std::move(account);
    }
    return book;
}

}  // namespace LogInRefusals::Book
