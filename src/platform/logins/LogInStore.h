#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

#include "platform/logins/LogInBook.h"

/// Where the processes of a profile keep the count: the book of verdicts in log-in-refusals.json, and the log-ins under
/// way in log-ins-under-way, a small file of slots. Each log-in under way holds a byte-range lock of the kernel on its
/// slot (an open file description lock), which the kernel lets go when its process ends however it ends: a slot that
/// tells of a log-in and that nobody holds is one whose process died with it under way. Nothing here needs a pid, a
/// start time, an mtime or the wall clock, and nothing waits for another process: a lock that is held is told, never
/// waited for, apart from the book's, which only its writer thread waits for.
///
/// A file that is not a regular file of this user (a link, a FIFO, a folder, another user's) is never opened for what
/// it holds, nor written through: it is set aside and a new one made.
namespace LogInRefusals::Store {

/// A log-in as a slot tells it.
struct Record {
    enum class State : std::uint8_t { Free = 0, UnderWay = 1, Refused = 2, Accepted = 3, Unanswered = 4 };

    State state = State::Free;
    QByteArray account;
    QString sService;
    QByteArray id;            ///< of its attempt
    std::int64_t iUntil = 0;  ///< on the boot clock, in milliseconds

    bool operator==(const Record&) const = default;
};

/// As many places as the log-ins under way of every process of a profile may take at once.
inline constexpr int kPlaces = 128;
/// As many processes of a profile as tell which accounts their camera lists hold.
inline constexpr int kProcesses = 64;

class SlotFile;

/// A slot that this process holds.
struct Place {
    std::shared_ptr<SlotFile> file;
    int iSlot = -1;

    explicit operator bool() const { return file && iSlot >= 0; }
    /// Tells the other processes how the log-in ended, while the slot stays held.
    void Mark(Record::State state) const;
    /// Frees the slot.
    void Release();
};

/// Another process's log-in, or one whose process has died.
struct Seen {
    int iSlot = -1;
    Record record;
    bool bLive = false;  ///< its process holds it
};

/// How far the shared count reaches.
enum class Reach {
    Shared,  ///< the file is open
    Alone,   ///< the folder cannot be written: this process keeps count by itself
    Busy,    ///< the file cannot be used just now
};

/// The file of log-ins under way, as this process has it open. Under the count's mutex.
class Slots {
public:
    /// Opens the file at `sPath`, where it is not open yet, has been replaced, or its path has changed. What is no
    /// regular file of this user is set aside.
    Reach Open(const QString& sPath);

    /// Excludes the other processes from taking places while it lives: two cannot both take the last one.
    class Gate {
    public:
        Gate(Gate&& other) noexcept : _file(std::move(other._file)) {}
        Gate& operator=(Gate&& other) noexcept {
            std::swap(_file, other._file);
            return *this;
        }
        ~Gate();

    private:
        friend class Slots;
        explicit Gate(std::shared_ptr<SlotFile> file) : _file(std::move(file)) {}
        std::shared_ptr<SlotFile> _file;
    };
    /// The gate, or nothing when another process holds it (one that is stopped holds it for ever).
    std::optional<Gate> Enter();

    /// What the slots that this process does not hold tell. Under the gate.
    std::vector<Seen> Others() const;
    /// Takes a free slot for the record; an empty place when every slot is taken. Under the gate.
    Place Take(const Record& record);
    /// Takes the slot of a process that has died, with what it tells; nothing when another has taken it. Under the
    /// gate.
    std::optional<std::pair<Place, Record>> Adopt(int iSlot);

    /// Names this process among those of the profile, as long as it runs; empty where no process slot was free.
    QByteArray Token() const;

    /// In a child of fork(): the file that the parent opened holds the parent's locks, and stays the parent's.
    void Forget();

    std::shared_ptr<SlotFile> File() const { return _file; }

private:
    QString _sPath;
    std::shared_ptr<SlotFile> _file;
    QElapsedTimer _heldForLong;  ///< since the gate was last found held for longer than a live process holds it
};

/// Changes with every change of the book: a process reads the book again when it differs, whatever the time stamps
/// of the file say. 0 without the file. Any thread.
/// Names this boot of the machine: times on the boot clock of another boot tell nothing.
const QByteArray& ThisBoot();
std::uint64_t GenerationOf(const SlotFile* file);
/// Under the lock of the book, once it is written: the generation it has now.
std::uint64_t NextGeneration(const SlotFile* file);
/// The tokens of the processes that run. Any thread: the writer asks under the lock of
/// the book, so that a process whose holds it finds in the file is among them.
std::set<QByteArray> RunningOf(const SlotFile* file);

/// The book as log-in-refusals.json holds it.
struct Loaded {
    Book::Accounts book;
    QJsonObject stored;   ///< the whole file, for the members that a later version adds
    bool bAside = false;  ///< it cannot be read: it is to be set aside and made anew
};

/// What the book takes at its most accounts, of a couple of hundred bytes each, and more, so that reading it stays
/// short for whoever asks the count: a larger file is set aside unread, by its size alone, and the writer keeps the
/// book below it.
inline constexpr qsizetype kLargestFile = qsizetype{1} << 20;
/// The accounts that the book keeps at most; those that changed longest ago go first.
inline constexpr int kMostAccounts = 4096;

/// What the file holds: an empty book when it is missing or damaged, and one to be set aside when it is no regular file
/// of this user. Throws when it cannot be read just now (no descriptor free, an error of the drive): that tells
/// nothing of what it holds.
Loaded Load(const QString& sPath, const QByteArray& boot, std::int64_t iNow, std::int64_t iLongest);
/// Tells a file that has been replaced from the one that was read, alongside the generation.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t iModified = 0;

    bool operator==(const Stamp&) const = default;
    static Stamp Of(const QString& sPath);
};

/// Locks the book against the writers of the other processes, while it lives. Waits no longer than `timeout`; then
/// `IsHeld()` is false.
class BookLock {
public:
    BookLock(const QString& sPath, std::chrono::milliseconds timeout);
    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

    bool IsHeld() const { return _bHeld; }
    /// Not held because another holds it, rather than because the file cannot be made.
    bool IsBusy() const { return _bBusy; }

private:
    int _descriptor = -1;
    bool _bHeld = false;
    bool _bBusy = false;
};

}  // namespace LogInRefusals::Store
