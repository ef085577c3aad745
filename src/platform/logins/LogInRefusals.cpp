#include "platform/logins/LogInRefusals.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <semaphore>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <pthread.h>
#include <time.h>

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
#include "platform/logins/LogInBook.h"
#include "platform/logins/LogInRule.h"
#include "platform/logins/LogInStore.h"

namespace {

using LogInRefusals::kMax;
using LogInRefusals::Book::Accounts;
using LogInRefusals::Book::Verdict;
using LogInRefusals::Store::Record;
namespace Store = LogInRefusals::Store;

/// How often a log-in that waits for its turn looks again for what other processes have ended; what ends in this
/// process wakes it at once.
constexpr std::chrono::milliseconds kTurnPoll{100};
/// How long quitting waits for the file to take the verdicts: a process stopped while it holds the lock of the
/// book must not keep this one from ending.
constexpr std::chrono::milliseconds kFlushAtMost{1500};
/// How long the answer to the first TEARDOWN of an account speaks for the others: the time a closing view waits for
/// the answer to its own, so that the TEARDOWNs of a wall closed together follow one another's.
constexpr std::chrono::milliseconds kTeardownAnsweredFresh{2000};
/// How long the other TEARDOWNs of an account wait for the answer to the first: well within the time that a closing
/// view waits for its own, so that a recorder slower than that still reads every one.
constexpr std::chrono::milliseconds kTeardownFirstWait{500};
/// Accounts whose TEARDOWNs, and whose sessions' keep-alive phases, this process keeps.
constexpr std::size_t kMostAccountsOfSessions = 1000;
/// The key of an account, a SHA-256 in hex.
constexpr qsizetype kAccountKeyLength = 64;

/// Milliseconds on the boot clock, which every process of the machine shares, which counts while the machine
/// sleeps, and which no one can set.
std::int64_t BootNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

/// How long a log-in without a verdict counts, as it applies now.
std::int64_t UnansweredFor() {
    return Scaled(LogInRefusals::kUnansweredFor).count();
}

/// Where the processes of a profile keep the book.
QString StorePath() {
    return Folders::Config() + "/log-in-refusals.json";
}

/// Where they keep their log-ins under way.
QString SlotsPath() {
    return Folders::Config() + "/log-ins-under-way";
}

/// What runs before each read of the book; with `set`, it is replaced first.
std::function<void()> Reading(std::optional<std::function<void()>> set = std::nullopt) {
    static std::mutex mutex;
    static std::function<void()> reading;
    const std::scoped_lock lock(mutex);
    if (set) reading = std::move(*set);
    return reading;
}

Store::Loaded LoadBook(const QString& sPath) {
    if (const auto reading = Reading()) reading();
    return Store::Load(sPath, Store::ThisBoot(), BootNow(), UnansweredFor());
}

/// The file that the book was read from, as it stood then.
struct Version {
    QString sPath;
    std::uint64_t iGeneration = 0;  ///< of the slots, which a write moves on
    Store::Stamp stamp;

    bool operator==(const Version&) const = default;
};

/// This process's log-in under way.
struct Own {
    QByteArray account;
    QString sService;
    std::int64_t iUntil = 0;  ///< on the boot clock
    std::uint64_t iId = 0;
    QByteArray id;       ///< among the attempts of every process
    Store::Place place;  ///< the slot that the other processes see; none for a log-in that takes no place
};

/// Someone that waits for a place, in order of arrival.
struct Waiter {
    LogInRefusals::LogIn login;
    std::chrono::milliseconds timeout{};
    LogInRefusals::Kind kind = LogInRefusals::Kind::LogIn;
    AsyncEvent given;
    std::optional<LogInRefusals::Attempt> attempt;  ///< given to it
};

struct Tallies;
void Grant(Tallies& tallies);

struct Tallies {
    std::mutex mutex;
    Accounts book;  // as the file held it when it was read last, with this process's changes
    Version read;
    Store::Slots shared;
    std::vector<Own> underWay;  // this process's log-ins that have not ended
    /// This process's requests of accepted sessions that have not ended, by attempt, with their accounts.
    std::map<std::uint64_t, QByteArray> sessions;
    std::uint64_t iLastId = 0;
    QByteArray token = Aes::RandomBytes(8).toHex();  // names this process's attempts among all
    std::function<void(const QString&)> log;
    std::set<QString> logged;  // what has been said once
    /// What this process alone has heard of the accounts, which the book does not keep.
    struct Heard {
        /// The services that accepted the credentials in this process, each with its account.
        std::set<std::pair<QByteArray, QString>> confirmed;
        /// Accounts of which a request of an accepted session has been refused, until a log-in settles what that
        /// meant: meanwhile their requests of sessions go as log-ins.
        std::set<QByteArray> unsettled;
        /// Services, each with a method of keep-alive that it left unanswered and has not answered since.
        std::set<std::pair<QString, QString>> silentKeepAlives;
        /// The first TEARDOWN of each account, while it is on the wire (by attempt; 0 once it has ended), and when
        /// the last such was answered.
        struct Teardowns {
            std::uint64_t iFirst = 0;
            std::chrono::steady_clock::time_point firstSent;
            std::optional<std::chrono::steady_clock::time_point> answered;
        };
        std::map<QByteArray, Teardowns> teardowns;
    } heard;
    /// The sessions of each account that have taken a keep-alive phase.
    std::map<QByteArray, std::uint32_t> sessionsBegun;
    std::deque<std::shared_ptr<Waiter>> waiters;

    /// A change that the book has taken and the file not yet, with the slots whose verdict it is: the other
    /// processes count them as under way until the file has it.
    struct Unwritten {
        std::function<void(Accounts&)> change;
        std::vector<Store::Place> places;
        std::uint64_t iNumber = 0;  ///< among this process's changes, in order
    };
    std::deque<Unwritten> unwritten;  // in order; the writer takes the first
    std::condition_variable wake;     // for the writer, and for those who wait for it
    bool bWriter = false;             // a writer runs in this process
    std::thread writer;
    /// The process ends: the writer makes its last write, giving up at `endBy`, and ends.
    bool bEnding = false;
    std::chrono::steady_clock::time_point endBy;
    bool bEnded = false;            // the writer has ended, with the process
    bool bJoining = false;          // a thread waits for the writer to end
    bool bToWrite = false;          // the file is to be written though no verdict changed: told holds, set aside
    std::uint64_t iStuck = 0;       // times that another process held the book's lock for as long as quitting waits
    bool bInWrite = false;          // the writer is writing what it has taken
    std::uint64_t iLastChange = 0;  // the number of the latest change of this process
    std::optional<PendingWork> writing;
    std::optional<std::set<QByteArray>> held;  // the accounts of this process's camera list, once told
    /// The book is read on the writer's thread, never by whoever asks; until a read lands, `book` is what was read
    /// before (`bCurrent` false) and log-ins wait.
    bool bApart = false;
    bool bCurrent = false;    // `book` is what the file held at `read`, with this process's changes
    bool bToRead = false;     // the writer is asked to read the file
    bool bReadingIt = false;  // the writer reads it

    static Tallies& Instance() {
        // Never destroyed: threads that end after the static objects still end their attempts.
        static Tallies* const tallies = [] {
            // A child of fork() starts with a copy of the parent's memory but none of its attempts, and with no
            // thread that might have held the lock at that moment.
            ::pthread_atfork([] { Instance().mutex.lock(); }, [] { Instance().mutex.unlock(); },
                             [] {
                                 // What the parent has under way and unwritten stays the parent's, with its locks.
                                 Tallies& child = Instance();
                                 child.mutex.unlock();
                                 for (Own& own : child.underWay) own.place = {};
                                 child.underWay.clear();
                                 child.sessions.clear();
                                 for (Unwritten& change : child.unwritten) change.places.clear();
                                 child.unwritten.clear();
                                 child.waiters.clear();
                                 child.heard = {};
                                 child.shared.Forget();
                                 new (&child.wake) std::condition_variable;
                                 child.bWriter = false;
                                 new (&child.writer) std::thread;  // the parent's, which the child cannot join
                                 child.bEnding = false;
                                 child.bEnded = false;
                                 child.bJoining = false;
                                 child.bToWrite = false;
                                 child.bCurrent = false;
                                 child.bToRead = false;
                                 child.bReadingIt = false;
                                 child.writing.reset();
                                 child.held.reset();
                                 child.read = {};
                                 child.token = Aes::RandomBytes(8).toHex();
                             });
            return new Tallies;
        }();
        return *tallies;
    }

    /// Says it once in the log.
    void Note(const QString& sWhat) {
        if (bEnding) return;  // the log may be gone with the process's static objects
        if (log && logged.insert(sWhat).second) log(sWhat);
    }

    /// Opens the file of log-ins under way where it is not open. Under `mutex`.
    Store::Reach Reach() {
        const QString sSlots = SlotsPath();
        const Store::Reach reach = shared.Open(sSlots);
        if (reach == Store::Reach::Alone) {
            Note("The count of refused log-ins keeps to this process: " + sSlots + " cannot be made.");
        }
        return reach;
    }

    /// How the file stands now. Under `mutex`.
    Version Now() {
        const QString sNow = StorePath();
        const bool bShared = Reach() == Store::Reach::Shared;
        return {sNow, bShared ? Store::GenerationOf(shared.File().get()) : 0, Store::Stamp::Of(sNow)};
    }

    /// Reads the file again where another process has changed it since. Under `mutex`. A file that cannot be read
    /// leaves what this process knows; one that is no regular file of this user, or damaged, reads as empty and is
    /// set aside by the writer. Read apart, it only asks the writer to read it: false until that read has landed.
    bool Read() {
        try {
            if (bApart && (bToRead || bReadingIt)) return false;
            // What the writer is writing is what the file holds, with the others' verdicts, as soon as it is written.
            if (bApart && bInWrite) return bCurrent;
            const Version now = Now();
            if (now == read) {
                bCurrent = true;
                return true;
            }
            if (bApart) {
                bCurrent = false;
                bToRead = true;
                StartThread();
                return false;
            }
            Install(now, LoadBook(now.sPath));
        } catch (const std::exception&) {
        }
        return true;
    }

    /// Takes what was read of the file as the book, with this process's changes that it does not hold yet. Under
    /// `mutex`.
    void Install(const Version& version, Store::Loaded loaded) {
        // The file may hold the change that the writer is writing, and says which.
        const qint64 iWritten = loaded.stored["written"][QString::fromLatin1(shared.Token())].toInteger();
        for (const Unwritten& change : unwritten) {
            if (change.iNumber > static_cast<std::uint64_t>(iWritten)) change.change(loaded.book);
        }
        book = std::move(loaded.book);
        read = version;
        bCurrent = true;
        if (loaded.bAside) ToWrite();
    }

    const LogInRefusals::Book::Account* Find(const QByteArray& account) {
        Read();
        const auto it = book.find(account);
        return it != book.end() ? &it->second : nullptr;
    }

    /// Takes a verdict into the book, and the slot of its log-in, where it has one, with it: the slot stays held,
    /// telling the verdict, until the file has it. Under `mutex`.
    void TakeVerdict(const LogInRefusals::LogIn& login, LogInRefusals::Kind kind, Verdict verdict, const QByteArray& id,
                     Store::Place place) {
        const auto change = [login, kind, verdict, id, iNow = BootNow(), iFor = UnansweredFor()](Accounts& changed) {
            LogInRefusals::Book::Take(changed, login, kind, verdict, id, iNow, iFor);
        };
        std::vector<Store::Place> places;
        if (place && verdict != Verdict::Dropped) {
            place.Mark(verdict == Verdict::Refused    ? Record::State::Refused
                       : verdict == Verdict::Accepted ? Record::State::Accepted
                                                      : Record::State::Unanswered);
            places.push_back(place);
        }
        if (!Change(change, std::move(places))) place.Release();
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
            Own own = std::move(*it);
            it = underWay.erase(it);
            heard.confirmed.erase({own.account, own.sService});
            TakeVerdict({own.account, own.sService}, LogInRefusals::Kind::LogIn, Verdict::Unanswered, own.id,
                        std::move(own.place));
        }
    }

    /// The slots of processes that died with a log-in under way, or with its verdict not yet in the file, are taken
    /// over: a log-in under way counts as one without a verdict. Under `mutex` and the gate.
    void TakeOverTheDead(const std::vector<Store::Seen>& others) {
        for (const Store::Seen& seen : others) {
            if (seen.bLive) continue;
            auto adopted = shared.Adopt(seen.iSlot);
            if (!adopted) continue;
            auto& [place, record] = *adopted;
            const Verdict verdict = record.state == Record::State::Refused    ? Verdict::Refused
                                    : record.state == Record::State::Accepted ? Verdict::Accepted
                                                                              : Verdict::Unanswered;
            TakeVerdict({record.account, record.sService}, LogInRefusals::Kind::LogIn, verdict, record.id,
                        std::move(place));
        }
    }

    /// Takes over the slots of processes that died, where there are any, so that what is read of the book holds
    /// what they left unwritten. Under `mutex`.
    void TakeOverAnyDead() {
        if (Reach() != Store::Reach::Shared) return;
        if (std::ranges::all_of(shared.Others(), &Store::Seen::bLive)) return;
        if (const auto gate = shared.Enter()) TakeOverTheDead(shared.Others());
    }

    /// The log-ins of every process on the log-in's account, and on its service: this process's, and those in
    /// `others`.
    std::pair<int, int> UnderWayOn(const LogInRefusals::LogIn& login, const std::vector<Store::Seen>& others) const {
        int iAccount = 0;
        int iService = 0;
        const auto add = [&](const QByteArray& account, const QString& sService) {
            if (account != login.account) return;
            ++iAccount;
            if (sService == login.sService) ++iService;
        };
        for (const Own& own : underWay) add(own.account, own.sService);
        for (const Store::Seen& seen : others) {
            if (seen.bLive) add(seen.record.account, seen.record.sService);
        }
        return {iAccount, iService};
    }

    /// Asks the writer to write the file though no verdict has changed. Under `mutex`.
    void ToWrite() {
        bToWrite = true;
        StartWriter();
    }

    void StartWriter() {
        if (!writing) writing.emplace();  // quitting waits for the file
        StartThread();
    }

    /// Starts the writer's thread where it does not run, and wakes it. Under `mutex`.
    void StartThread() {
        if (!std::exchange(bWriter, true)) {
            writer = std::thread([this] { Write(); });
            // What the writer needs (OpenSSL's random bytes among them) goes with the static objects as the process
            // ends, so it ends before them: the handlers run in the reverse order of their registration, and what the
            // writer uses has been made by now.
            static const bool bEndsWithProcess = (std::atexit([] { Instance().EndWriter(); }), true);
            (void)bEndsWithProcess;
        }
        wake.notify_all();
    }

    /// As the process ends: lets the writer make its last write, or give up on it once quitting has waited as long as
    /// it does, and waits for it to end. Two threads may end it at once (the display's end met on another thread as
    /// the app quits): one joins it, the other waits for that.
    void EndWriter() {
        std::unique_lock lock(mutex);
        if (writer.get_id() == std::this_thread::get_id()) return;
        if (bJoining) {
            wake.wait(lock, [&] { return !bJoining; });
            return;
        }
        if (!writer.joinable()) return;
        bJoining = true;
        bEnding = true;
        endBy = std::chrono::steady_clock::now() + kFlushAtMost;
        wake.notify_all();
        lock.unlock();
        writer.join();
        lock.lock();
        bJoining = false;
        wake.notify_all();
    }

    /// Makes the change to what this process knows at once, and to the file on the writer's thread: verdicts come on
    /// the UI thread too, and a write waits for the file's lock and for the disk. True when it changes anything.
    /// Under `mutex`. `places` stay held, telling their verdicts to the other processes, until the change is in the
    /// file.
    bool Change(const std::function<void(Accounts&)>& change, std::vector<Store::Place> places = {}) {
        // Most verdicts change nothing, such as each acceptance of a service that has accepted before. While the file
        // is being read, that is not known yet: the change waits for the read with the others.
        if (Read()) {
            Accounts trial = book;
            change(trial);
            if (trial == book) return false;
        }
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
        unwritten.push_back({stamped, std::move(places), ++iLastChange});
        StartWriter();
        return true;
    }

    /// Waits until the file holds every change made so far, or until it has been waited for long enough. Under `lock`
    /// on `mutex`.
    void Flush(std::unique_lock<std::mutex>& lock) {
        wake.wait_for(lock, kFlushAtMost + std::chrono::milliseconds(400), [&, iStuckBefore = iStuck] {
            return (unwritten.empty() && !bToWrite && !bInWrite) || iStuck != iStuckBefore || bEnded;
        });
    }

private:
    /// The writer: makes each change to what the file holds at that moment, under the lock of all processes, and
    /// writes it back where it changes anything. Accounts that no camera list of a running process holds, and that no
    /// verdict has changed for a day, go when the file is written.
    void Write() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !unwritten.empty() || bToWrite || bToRead || bEnding; });
            if (bEnding && ((unwritten.empty() && !bToWrite) || std::chrono::steady_clock::now() >= endBy)) break;
            if (bToRead) {
                ReadForOthers(lock);
                continue;
            }
            // Every change that has come so far, in one write.
            const std::size_t iChanges = unwritten.size();
            std::vector<std::function<void(Accounts&)>> changes;
            for (std::size_t i = 0; i < iChanges; ++i) changes.push_back(unwritten[i].change);
            const auto change = [changes](Accounts& book) {
                for (const auto& each : changes) each(book);
            };
            const std::uint64_t iNumber = iChanges > 0 ? unwritten[iChanges - 1].iNumber : iLastChange;
            const bool bChange = iChanges > 0;
            bToWrite = false;
            const QString sStore = StorePath();
            const bool bShared = Reach() == Store::Reach::Shared;
            const QByteArray token = bShared ? shared.Token() : QByteArray();
            const std::optional<std::set<QByteArray>> ownHeld = held;
            const auto slotFile = shared.File();
            const auto lockFor = bEnding ? std::min(kFlushAtMost, std::chrono::ceil<std::chrono::milliseconds>(
                                                                      endBy - std::chrono::steady_clock::now()))
                                         : kFlushAtMost;
            bInWrite = true;
            lock.unlock();

            enum { Written, Busy, Failed } outcome = Failed;
            std::optional<std::pair<Accounts, Version>> written;
            {
                const Store::BookLock bookLock(sStore + ".lock", lockFor);
                if (bookLock.IsBusy()) outcome = Busy;
                try {
                    if (bookLock.IsHeld()) {
                        written = WriteOnce(sStore, bChange ? change : std::function<void(Accounts&)>(), iNumber, token,
                                            ownHeld, slotFile.get());
                    }
                    if (written) outcome = Written;
                } catch (const std::exception&) {
                    outcome = Failed;
                }
            }
            lock.lock();
            bInWrite = false;
            if (outcome == Busy) {
                ++iStuck;
                // Another process holds the book, perhaps stopped while it writes: quitting does not wait for it,
                // and the change is tried again.
                writing.reset();
                if (!bChange) bToWrite = true;
                wake.notify_all();
                wake.wait_for(lock, std::chrono::milliseconds(50));
                continue;
            }
            if (outcome == Failed)
                Note("The refused log-ins cannot be kept in " + sStore + ": this process keeps them.");
            for (std::size_t i = 0; i < iChanges; ++i) {
                for (Store::Place& place : unwritten.front().places) place.Release();
                unwritten.pop_front();
            }
            if (written && sStore == read.sPath && !bToRead && !bReadingIt) {
                std::tie(book, read) = std::move(*written);
                for (const Unwritten& later : unwritten) later.change(book);
                bCurrent = true;
            }
            if (unwritten.empty() && !bToWrite) writing.reset();
            wake.notify_all();
        }
        bEnded = true;
        writing.reset();
        wake.notify_all();
    }

    /// Reads the file for those who ask the count, who meanwhile wait, and gives the waiting log-ins their places once
    /// it has landed. Under `lock` on `mutex`, which it lets go while it reads.
    void ReadForOthers(std::unique_lock<std::mutex>& lock) {
        bToRead = false;
        bReadingIt = true;
        const Version now = Now();
        lock.unlock();
        std::optional<Store::Loaded> loaded;
        try {
            loaded = LoadBook(now.sPath);
        } catch (const std::exception&) {
        }
        lock.lock();
        bReadingIt = false;
        if (loaded) {
            Install(now, std::move(*loaded));
        } else {
            // What cannot be read leaves what this process knows, until the file changes again.
            read = now;
            bCurrent = true;
        }
        Grant(*this);
        wake.notify_all();
    }

    /// One write of the book, under its lock: what the file holds, with the change, and how the write left the file.
    std::optional<std::pair<Accounts, Version>> WriteOnce(const QString& sStore,
                                                          const std::function<void(Accounts&)>& change,
                                                          std::uint64_t iNumber, const QByteArray& token,
                                                          const std::optional<std::set<QByteArray>>& ownHeld,
                                                          const Store::SlotFile* slotFile) {
        auto [current, stored, bAside] = LoadBook(sStore);
        // Asked after the file is read: a process that started since this write was asked for, and whose holds the
        // file has, is running.
        const std::set<QByteArray> running = Store::RunningOf(slotFile);
        if (bAside) {
            FileSystem::SetAside(sStore);
            stored = {};
        }
        Accounts changed = current;
        if (change) change(changed);
        LogInRefusals::Book::Prune(changed, BootNow());
        // What the camera lists of the running processes hold; a process that has not told holds every account.
        QJsonObject heldBy;
        std::optional<std::set<QByteArray>> holders;
        qsizetype iHeld = 0;
        if (!token.isEmpty() && ownHeld) {
            QJsonArray accounts;
            for (const QByteArray& account : *ownHeld) accounts.append(QString::fromLatin1(account));
            heldBy.insert(QString::fromLatin1(token), accounts);
            iHeld += accounts.size();
        }
        // What the others have told, as far as it is a list of accounts and fits beside this one's: whatever else
        // stands there, whoever wrote it, is not written again for ever.
        const QJsonObject before = stored["held"].toObject();
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!running.contains(it.key().toLatin1()) || (ownHeld && it.key().toLatin1() == token)) continue;
            const QJsonArray accounts = it->toArray();
            bool bAccounts = it->isArray() && iHeld + accounts.size() <= Store::kMostAccounts;
            for (qsizetype i = 0; bAccounts && i < accounts.size(); ++i) {
                bAccounts = accounts[i].isString() && accounts[i].toString().size() <= kAccountKeyLength;
            }
            if (!bAccounts) continue;
            heldBy.insert(it.key(), accounts);
            iHeld += accounts.size();
        }
        if (!heldBy.isEmpty() || ownHeld) {
            holders.emplace();
            if (ownHeld) holders->insert(ownHeld->begin(), ownHeld->end());
            for (const QJsonValue accounts : heldBy) {
                for (const QJsonValue account : accounts.toArray()) holders->insert(account.toString().toLatin1());
            }
        }
        if (holders) {
            const qint64 iStale = QDateTime::currentSecsSinceEpoch() - 24 * 3600;
            std::erase_if(changed, [&](const auto& entry) {
                return !holders->contains(entry.first) && entry.second.iChanged < iStale;
            });
        }
        if (changed == current && heldBy == before && !bAside) {
            return std::pair{std::move(changed),
                             Version{sStore, Store::GenerationOf(slotFile), Store::Stamp::Of(sStore)}};
        }
        // Which of its changes the file holds, for each process that is running.
        QJsonObject numbers;
        const QJsonObject writtenBefore = stored["written"].toObject();
        for (auto it = writtenBefore.begin(); it != writtenBefore.end(); ++it) {
            if (running.contains(it.key().toLatin1())) numbers.insert(it.key(), it->toInteger());
        }
        if (!token.isEmpty()) numbers.insert(QString::fromLatin1(token), static_cast<qint64>(iNumber));
        stored["written"] = numbers;
        if (heldBy.isEmpty()) {
            stored.remove("held");
        } else {
            stored["held"] = heldBy;
        }
        QByteArray content = LogInRefusals::Book::Encode(changed, stored, Store::ThisBoot());
        // A book that would be set aside for its size when it is read next: the accounts that changed longest ago go,
        // an eighth at a time.
        while (content.size() > Store::kLargestFile && !changed.empty()) {
            std::vector<qint64> ages;
            for (const auto& [account, services] : changed) ages.push_back(services.iChanged);
            const auto eighth = ages.begin() + std::ssize(ages) / 8;
            std::ranges::nth_element(ages, eighth);
            const auto iBefore = changed.size();
            std::erase_if(changed, [&](const auto& entry) { return entry.second.iChanged < *eighth; });
            if (changed.size() == iBefore) changed.erase(changed.begin());
            content = LogInRefusals::Book::Encode(changed, stored, Store::ThisBoot());
        }
        FileSystem::ReplaceOwnFile(sStore, content);
        const Store::Stamp now = Store::Stamp::Of(sStore);
        return std::pair{std::move(changed), Version{sStore, Store::NextGeneration(slotFile), now}};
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
    tallies.TakeOverAnyDead();
    Rule::Known known = LogInRefusals::Book::KnownOf(tallies.Find(login.account), login.sService, BootNow());
    known.kind = kind;
    known.bConfirmed = tallies.heard.confirmed.contains({login.account, login.sService});
    known.bUnsettled = tallies.heard.unsettled.contains(login.account);
    const auto silent = tallies.heard.silentKeepAlives.lower_bound({login.sService, QString()});
    known.bKeepAlivesUnanswered = silent != tallies.heard.silentKeepAlives.end() && silent->first == login.sService;
    std::tie(known.iUnderWay, known.iUnderWayHere) = tallies.UnderWayOn(login, {});
    known.iSessionsUnderWay =
        static_cast<int>(std::ranges::count(tallies.sessions | std::views::values, login.account));
    if (const auto teardowns = tallies.heard.teardowns.find(login.account);
        teardowns != tallies.heard.teardowns.end()) {
        const auto& [iFirst, firstSent, answered] = teardowns->second;
        const auto now = std::chrono::steady_clock::now();
        if (answered && now - *answered < Scaled(kTeardownAnsweredFresh)) {
            known.firstTeardown = Rule::FirstTeardown::Answered;
        } else if (iFirst != 0) {
            known.firstTeardown = now - firstSent < Scaled(kTeardownFirstWait) ? Rule::FirstTeardown::UnderWay
                                                                               : Rule::FirstTeardown::Late;
        }
    }
    return known;
}

/// The attempt `iId` of a TEARDOWN goes first: the account's others follow its verdict.
void GoesFirst(Tallies& tallies, const QByteArray& account, std::uint64_t iId) {
    if (tallies.heard.teardowns.size() >= kMostAccountsOfSessions) {
        std::erase_if(tallies.heard.teardowns, [](const auto& entry) { return entry.second.iFirst == 0; });
    }
    auto& teardowns = tallies.heard.teardowns[account];
    teardowns.iFirst = iId;
    teardowns.firstSent = std::chrono::steady_clock::now();
}

/// What the count answers now, and with `Turn::Go` and `bTake`, the attempt taken. Under `mutex`.
/// `bUnreached` tells a wait for want of the other processes' count. A log-in taken beside this process's log-in
/// `iBeside` does not wait for that one's verdict at its service.
Attempt Consider(Tallies& tallies, const LogIn& login, std::chrono::milliseconds timeout, Kind kind, bool bTake,
                 bool* bUnreached = nullptr, std::uint64_t iBeside = 0, bool bOverdue = false) {
    if (login.IsEmpty()) return AttemptOf::Valid(login, kind, 0, {});
    // Until the book is read, nothing is known of the account: every path waits for it, also across this call.
    if (!tallies.Read()) {
        if (bUnreached) *bUnreached = true;
        return AttemptOf::Answer(Turn::Wait);
    }
    // With what is under way in the other processes in `others`; a log-in beside `iBeside` does not wait for it.
    const auto knownNow = [&](const std::vector<Store::Seen>& others) {
        Rule::Known known = KnownOf(tallies, login, kind);
        known.bOverdue = bOverdue;
        std::tie(known.iUnderWay, known.iUnderWayHere) = tallies.UnderWayOn(login, others);
        const auto first = std::ranges::find(tallies.underWay, iBeside, &Own::iId);
        if (iBeside != 0 && first != tallies.underWay.end() && first->account == login.account &&
            first->sService == login.sService) {
            known.iUnderWayHere = std::max(0, known.iUnderWayHere - 1);
        }
        return known;
    };
    // A log-in under way; with `bPlace`, in a slot that the other processes see.
    const auto underWay = [&](bool bPlace) {
        Own own{login.account, login.sService, BootNow() + std::max<std::int64_t>(timeout.count(), 0),
                ++tallies.iLastId};
        own.id = tallies.token + '-' + QByteArray::number(static_cast<qulonglong>(own.iId));
        if (bPlace) {
            own.place = tallies.shared.Take({Record::State::UnderWay, own.account, own.sService, own.id, own.iUntil});
            if (!own.place) return AttemptOf::Answer(Turn::Wait);  // every place of the profile is taken
        }
        tallies.underWay.push_back(own);
        return AttemptOf::Valid(login, Kind::LogIn, own.iId, own.id);
    };
    Rule::Known known = knownNow({});
    Rule::Decision decision = Rule::Decide(known);
    const bool bOfSession = kind != Kind::LogIn && !known.bTurned && !known.bUnsettled;
    if (decision.turn == Turn::Go && !decision.bPlace) {
        if (!bTake || decision.bBare) return AttemptOf::Answer(Turn::Go);
        // A request of an accepted session takes no place: the camera judged its credentials at the log-in. It is on
        // the wire all the same, and once the account turns the camera may refuse it.
        if (bOfSession) {
            const std::uint64_t iId = ++tallies.iLastId;
            tallies.sessions.emplace(iId, login.account);
            if (decision.bFirst) GoesFirst(tallies, login.account, iId);
            return AttemptOf::Valid(login, kind, iId, {});
        }
        // A log-in to a service that accepted here takes no place; it counts here for those that count.
        return underWay(false);
    }
    // A keep-alive waits for the requests of this process only.
    if (decision.turn == Turn::HeldBack || bOfSession) return AttemptOf::Answer(decision.turn);
    // A log-in that would take a place needs to know what is under way, here and in the other processes, under the
    // gate that every process takes to take one: two processes cannot both take the last place. A path that cannot
    // reach them waits; where the folder cannot be written, this process keeps count by itself.
    const Store::Reach reach = tallies.Reach();
    const auto unreached = [&] {
        if (bUnreached) *bUnreached = true;
        return AttemptOf::Answer(Turn::Wait);
    };
    if (reach == Store::Reach::Busy) return unreached();
    std::optional<Store::Slots::Gate> gate;
    std::vector<Store::Seen> others;
    if (reach == Store::Reach::Shared) {
        gate = tallies.shared.Enter();
        if (!gate) return unreached();
        others = tallies.shared.Others();
        tallies.TakeOverTheDead(others);
    }
    decision = Rule::Decide(knownNow(others));
    if (decision.turn != Turn::Go || !bTake) return AttemptOf::Answer(decision.turn);
    return underWay(reach == Store::Reach::Shared && decision.bPlace);
}

/// Gives the places that are free now to those that wait for them, longest first, and tells those that are held back.
/// Under `mutex`.
void Grant(Tallies& tallies) {
    for (auto it = tallies.waiters.begin(); it != tallies.waiters.end();) {
        Waiter& waiter = **it;
        bool bUnreached = false;
        Attempt attempt = Consider(tallies, waiter.login, waiter.timeout, waiter.kind, true, &bUnreached);
        if (bUnreached) return;  // nor will the others reach it now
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
        End(Verdict::Unanswered);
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
    End(Verdict::Unanswered);
}

LogInRefusals::Attempt LogInRefusals::Attempt::Begin(const LogIn& login, std::chrono::milliseconds timeout, Kind kind,
                                                     bool bOverdue) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    Grant(tallies);  // those that have waited longer come first
    return Consider(tallies, login, timeout, kind, true, nullptr, 0, bOverdue);
}

LogInRefusals::Attempt LogInRefusals::Attempt::BeginBeside(const Attempt& first, const LogIn& login,
                                                           std::chrono::milliseconds timeout) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    Grant(tallies);
    return Consider(tallies, login, timeout, Kind::LogIn, true, nullptr, first._bValid ? first._iId : 0);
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
        if (waiter->attempt) co_return *std::exchange(waiter->attempt, std::nullopt);
    }
    co_return AttemptOf::Answer(Turn::Wait);
}

LogInRefusals::Turn LogInRefusals::TurnOf(const LogIn& login) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    return Consider(tallies, login, {}, Kind::LogIn, false).Answer();
}

void LogInRefusals::Attempt::Refused() {
    End(Verdict::Refused);
}

void LogInRefusals::Attempt::Accepted() {
    End(Verdict::Accepted);
}

void LogInRefusals::Attempt::Answered() {
    End(Verdict::Dropped, true);
}

void LogInRefusals::Attempt::Dropped() {
    End(Verdict::Dropped);
}

void LogInRefusals::Attempt::Unanswered() {
    End(Verdict::Unanswered);
}

void LogInRefusals::Attempt::End(Book::Verdict verdict, bool bAnswered) {
    if (!std::exchange(_bValid, false) || _login.IsEmpty()) return;
    _answer = Turn::HeldBack;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.sessions.erase(_iId);
    if (const auto teardowns = tallies.heard.teardowns.find(_login.account);
        teardowns != tallies.heard.teardowns.end() && teardowns->second.iFirst == _iId) {
        teardowns->second.iFirst = 0;
        if (bAnswered || verdict == Verdict::Refused || verdict == Verdict::Accepted)
            teardowns->second.answered = std::chrono::steady_clock::now();
    }
    const auto own = std::ranges::find(tallies.underWay, _iId, &Own::iId);
    Store::Place place;
    if (_iId != 0 && own != tallies.underWay.end()) {
        place = std::move(own->place);
        tallies.underWay.erase(own);
    }
    const std::pair key{_login.account, _login.sService};
    // Quitting cuts short the log-ins that it finds on their way, once it has waited a moment for their verdicts.
    // One to a service that took these credentials in this process, and that nothing has put in doubt since, goes
    // with credentials that the camera has just taken: it is kept as a request of a session lost with its
    // connection is, counting nothing unless a refused log-in turns the account. Otherwise a wall closed as it logs
    // in to a slow recorder would hold the right password back at the next start, as one that got no answer.
    const bool bCutShort = verdict == Verdict::Unanswered && _kind == Kind::LogIn &&
                           PendingWork::Quitting().IsCancelled() && tallies.heard.confirmed.contains(key) &&
                           !tallies.heard.unsettled.contains(_login.account);
    // A verdict that comes after the attempt's time-out still counts: the camera has counted it.
    tallies.TakeVerdict(_login, bCutShort ? Kind::Session : _kind, verdict, _id, std::move(place));
    if (_kind != Kind::LogIn) {
        // Only a log-in confirms an acceptance (many cameras answer a keep-alive without looking). A refused
        // request of a session doubts every acceptance of the account, and its requests of sessions go as log-ins
        // until the next log-in's verdict tells a changed password from a request that the account may not make.
        if (verdict == Verdict::Refused) {
            std::erase_if(tallies.heard.confirmed, [&](const auto& entry) { return entry.first == _login.account; });
            tallies.heard.unsettled.insert(_login.account);
        }
    } else if (verdict == Verdict::Accepted || verdict == Verdict::Refused) {
        // Settled: the credentials are right, or the password has changed and the account has turned.
        tallies.heard.unsettled.erase(_login.account);
        if (verdict == Verdict::Accepted) tallies.heard.confirmed.insert(key);
        if (verdict == Verdict::Refused) tallies.heard.confirmed.erase(key);
    } else if (verdict != Verdict::Dropped && !bCutShort) {
        tallies.heard.confirmed.erase(key);
    }
    Grant(tallies);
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
    tallies.TakeOverAnyDead();
    return Book::ServiceIn(tallies.Find(login.account), login.sService).bAccepted;
}

void LogInRefusals::AddUpTo(const LogIn& login, int iRefused) {
    if (login.IsEmpty() || iRefused <= 0) return;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.Change([login, iRefused](Accounts& book) { Book::AddUpTo(book, login, iRefused); });
    tallies.heard.confirmed.erase({login.account, login.sService});
    Grant(tallies);
}

void LogInRefusals::Doubt(const LogIn& login) {
    if (login.IsEmpty()) return;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.heard.confirmed.erase({login.account, login.sService});
}

double LogInRefusals::KeepAlivePhase(const LogIn& login) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    if (tallies.sessionsBegun.size() >= kMostAccountsOfSessions) tallies.sessionsBegun.clear();
    return Rule::PhaseOf(tallies.sessionsBegun[login.account]++);
}

void LogInRefusals::KeepAliveUnanswered(const LogIn& login, const QString& sMethod) {
    constexpr std::size_t kSilentMax = 1000;
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    if (tallies.heard.silentKeepAlives.size() >= kSilentMax) tallies.heard.silentKeepAlives.clear();
    tallies.heard.silentKeepAlives.insert({login.sService, sMethod});
}

void LogInRefusals::KeepAliveAnswered(const LogIn& login, const QString& sMethod) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.heard.silentKeepAlives.erase({login.sService, sMethod});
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
    tallies.heard = {};
    Grant(tallies);
}

void LogInRefusals::Flush() {
    Tallies& tallies = Tallies::Instance();
    std::unique_lock lock(tallies.mutex);
    tallies.Flush(lock);
}

void LogInRefusals::End() {
    // Whoever holds the count's lock may not let it go before the process ends, such as a UI thread that has stopped
    // answering: the wait ends all the same, a little after the writer would have given up its last write.
    const auto ended = std::make_shared<std::binary_semaphore>(0);
    std::thread([ended] {
        Tallies::Instance().EndWriter();
        ended->release();
    }).detach();
    (void)ended->try_acquire_for(kFlushAtMost + std::chrono::milliseconds(500));
}

void LogInRefusals::Holds(const QList<QByteArray>& accounts) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.held.emplace(accounts.begin(), accounts.end());
    tallies.ToWrite();
}

void LogInRefusals::OnLog(std::function<void(const QString&)> log) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.log = std::move(log);
}

void LogInRefusals::ReadApart(bool bApart) {
    Tallies& tallies = Tallies::Instance();
    const std::scoped_lock lock(tallies.mutex);
    tallies.bApart = bApart;
    tallies.Read();  // the first read starts now
}

void LogInRefusals::OnReading(std::function<void()> reading) {
    Reading(std::move(reading));
}
