#include "platform/logins/LogInStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include "platform/Aes.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace LogInRefusals::Store {

namespace {

// The file of log-ins under way: a header, the slots of the processes that tell what their camera lists hold, and
// the slots of the places. Each slot is locked by its holder for as long as it holds it.
constexpr off_t kGate = 0;        // one byte: taking a place
constexpr off_t kGeneration = 8;  // eight bytes: the book's
constexpr off_t kBoot = 64;       // the boot whose clock the slots' times are on
constexpr off_t kBootSize = 64;
constexpr off_t kProcessSlots = 1024;
constexpr off_t kProcessSize = 32;  // a token
constexpr off_t kPlaceSlots = 4096;
constexpr off_t kPlaceSize = 512;
constexpr off_t kFileSize = kPlaceSlots + kPlaces * kPlaceSize;
static_assert(kProcessSlots + kProcesses * kProcessSize <= kPlaceSlots);

// A place's slot.
constexpr int kState = 0;
constexpr int kUntil = 8;
constexpr int kAccount = 24;
constexpr int kAccountSize = 64;
constexpr int kId = 88;
constexpr int kIdSize = 48;
constexpr int kServiceLength = 136;
constexpr int kService = 144;
constexpr int kServiceSize = kPlaceSize - kService;

QByteArray Native(const QString& sPath) {
    return QFile::encodeName(sPath);
}

off_t PlaceAt(int iSlot) {
    return kPlaceSlots + off_t{iSlot} * kPlaceSize;
}

off_t ProcessAt(int iSlot) {
    return kProcessSlots + off_t{iSlot} * kProcessSize;
}

/// A lock of the kernel on a byte range, owned by the open file: never waited for.
bool TryLock(int descriptor, off_t start, off_t length, short type) {
    struct flock range{};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    int iResult;
    do {
        iResult = ::fcntl(descriptor, F_OFD_SETLK, &range);
    } while (iResult != 0 && errno == EINTR);
    return iResult == 0;
}

/// Whether another open file than this one holds a lock on the range.
bool IsHeldElsewhere(int descriptor, off_t start, off_t length) {
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    if (::fcntl(descriptor, F_OFD_GETLK, &range) != 0) return true;  // better counted than taken for dead
    return range.l_type != F_UNLCK;
}

bool ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    for (std::size_t iDone = 0; iDone < size;) {
        const ssize_t iRead = ::pread(descriptor, bytes + iDone, size - iDone, offset + static_cast<off_t>(iDone));
        if (iRead < 0 && errno == EINTR) continue;
        if (iRead <= 0) {
            std::memset(bytes + iDone, 0, size - iDone);  // past the end, as a file that grows reads
            return iRead == 0;
        }
        iDone += static_cast<std::size_t>(iRead);
    }
    return true;
}

bool WriteAt(int descriptor, const void* buffer, std::size_t size, off_t offset) {
    const auto* bytes = static_cast<const char*>(buffer);
    for (std::size_t iDone = 0; iDone < size;) {
        const ssize_t iWritten = ::pwrite(descriptor, bytes + iDone, size - iDone, offset + static_cast<off_t>(iDone));
        if (iWritten < 0 && errno == EINTR) continue;
        if (iWritten <= 0) return false;
        iDone += static_cast<std::size_t>(iWritten);
    }
    return true;
}

Record Decode(const std::array<char, kPlaceSize>& bytes) {
    Record record;
    const auto state = static_cast<std::uint8_t>(bytes[kState]);
    if (state == 0 || state > static_cast<std::uint8_t>(Record::State::Unanswered)) return record;
    std::uint16_t iServiceLength = 0;
    std::memcpy(&iServiceLength, bytes.data() + kServiceLength, sizeof iServiceLength);
    if (iServiceLength > kServiceSize) return record;
    record.state = static_cast<Record::State>(state);
    std::memcpy(&record.iUntil, bytes.data() + kUntil, sizeof record.iUntil);
    record.account = QByteArray(bytes.data() + kAccount, kAccountSize);
    record.account.truncate(record.account.indexOf('\0') < 0 ? kAccountSize : record.account.indexOf('\0'));
    record.id = QByteArray(bytes.data() + kId, kIdSize);
    record.id.truncate(record.id.indexOf('\0') < 0 ? kIdSize : record.id.indexOf('\0'));
    record.sService = QString::fromUtf8(bytes.data() + kService, iServiceLength);
    return record;
}

/// Nothing when the record does not fit its slot: such a log-in cannot be shared, and waits.
std::optional<std::array<char, kPlaceSize>> Encode(const Record& record) {
    const QByteArray service = record.sService.toUtf8();
    if (record.account.size() > kAccountSize || record.id.size() > kIdSize || service.size() > kServiceSize) {
        return std::nullopt;
    }
    std::array<char, kPlaceSize> bytes{};
    bytes[kState] = static_cast<char>(record.state);
    std::memcpy(bytes.data() + kUntil, &record.iUntil, sizeof record.iUntil);
    std::memcpy(bytes.data() + kAccount, record.account.constData(), record.account.size());
    std::memcpy(bytes.data() + kId, record.id.constData(), record.id.size());
    const auto iServiceLength = static_cast<std::uint16_t>(service.size());
    std::memcpy(bytes.data() + kServiceLength, &iServiceLength, sizeof iServiceLength);
    std::memcpy(bytes.data() + kService, service.constData(), service.size());
    return bytes;
}

}  // namespace

const QByteArray& ThisBoot() {
    static const QByteArray boot = [] {
        QFile file("/proc/sys/kernel/random/boot_id");
        return file.open(QIODevice::ReadOnly) ? file.read(kBootSize).trimmed() : QByteArray();
    }();
    return boot;
}

/// The file of log-ins under way as one open file of this process: its locks are this process's.
class SlotFile {
public:
    SlotFile(int descriptor, dev_t device, ino_t inode) : descriptor(descriptor), device(device), inode(inode) {}
    ~SlotFile() { ::close(descriptor); }  // which lets go every lock taken through it, in this process alone
    SlotFile(const SlotFile&) = delete;
    SlotFile& operator=(const SlotFile&) = delete;

    const int descriptor;
    const dev_t device;
    const ino_t inode;
    std::set<int> mine;  // the place slots held through it; under the count's mutex
    QByteArray token;
    bool bBootChecked = false;
};

void Place::Mark(Record::State state) const {
    if (!*this) return;
    const char cState = static_cast<char>(state);
    WriteAt(file->descriptor, &cState, 1, PlaceAt(iSlot) + kState);
}

void Place::Release() {
    if (!*this) return;
    Mark(
        Record::State::Free);  // before the lock goes: a slot that nobody holds and that tells a log-in is a dead one's
    TryLock(file->descriptor, PlaceAt(iSlot), kPlaceSize, F_UNLCK);
    file->mine.erase(iSlot);
    file.reset();
    iSlot = -1;
}

Reach Slots::Open(const QString& sPath) {
    if (_file && sPath == _sPath) {
        struct stat status{};
        if (::lstat(Native(sPath).constData(), &status) == 0 && status.st_dev == _file->device &&
            status.st_ino == _file->inode) {
            return Reach::Shared;
        }
    }
    // Replaced, or never opened: the places held in the old one stay held until they are released.
    _file.reset();
    _sPath = sPath;
    int descriptor = -1;
    for (int iTry = 0; iTry < 3 && descriptor < 0; ++iTry) {
        descriptor = FileSystem::OpenOwnFile(sPath, O_RDWR | O_CREAT);
        if (descriptor >= 0) break;
        if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) return Reach::Busy;
        // Nothing there, and none can be made: the folder cannot be written.
        if (!FileSystem::Exists(sPath)) return Reach::Alone;
        try {
            FileSystem::SetAside(sPath);
        } catch (const std::exception&) {
            return Reach::Alone;
        }
    }
    if (descriptor < 0) return Reach::Busy;
    struct stat status{};
    ::fstat(descriptor, &status);
    if (status.st_size < kFileSize && ::ftruncate(descriptor, kFileSize) != 0) {
        ::close(descriptor);
        return Reach::Alone;
    }
    _file = std::make_shared<SlotFile>(descriptor, status.st_dev, status.st_ino);
    const QByteArray token = Aes::RandomBytes(8).toHex();
    for (int iSlot = 0; iSlot < kProcesses; ++iSlot) {
        if (!TryLock(descriptor, ProcessAt(iSlot), kProcessSize, F_WRLCK)) continue;
        std::array<char, kProcessSize> bytes{};
        std::memcpy(bytes.data(), token.constData(), token.size());
        if (WriteAt(descriptor, bytes.data(), bytes.size(), ProcessAt(iSlot))) _file->token = token;
        break;
    }
    return Reach::Shared;
}

Slots::Gate::~Gate() {
    if (_file) TryLock(_file->descriptor, kGate, 1, F_UNLCK);
}

std::optional<Slots::Gate> Slots::Enter() {
    if (!_file) return std::nullopt;
    // Whoever holds it holds it for a few reads and a write; one that holds it longer is stopped, and is not waited
    // for: once it has been found held for long, it is tried once a call until it is free again.
    const bool bHeldForLong = _heldForLong.isValid() && _heldForLong.elapsed() < 200;
    QElapsedTimer trying;
    trying.start();
    while (!TryLock(_file->descriptor, kGate, 1, F_WRLCK)) {
        if (bHeldForLong || trying.elapsed() >= 10) {
            _heldForLong.start();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    _heldForLong.invalidate();
    Gate gate(_file);
    if (!_file->bBootChecked) {
        // The slots of another boot tell of processes that have all ended, on a clock that started again.
        std::array<char, kBootSize> boot{};
        ReadAt(_file->descriptor, boot.data(), boot.size(), kBoot);
        const QByteArray stored(boot.data(), static_cast<qsizetype>(::strnlen(boot.data(), boot.size())));
        if (stored != ThisBoot()) {
            const std::vector<char> empty(kPlaces * kPlaceSize, 0);
            WriteAt(_file->descriptor, empty.data(), empty.size(), kPlaceSlots);
            std::array<char, kBootSize> now{};
            std::memcpy(now.data(), ThisBoot().constData(), std::min<qsizetype>(ThisBoot().size(), kBootSize));
            WriteAt(_file->descriptor, now.data(), now.size(), kBoot);
        }
        _file->bBootChecked = true;
    }
    return gate;
}

std::vector<Seen> Slots::Others() const {
    std::vector<Seen> others;
    if (!_file) return others;
    std::vector<char> all(kPlaces * kPlaceSize);
    if (!ReadAt(_file->descriptor, all.data(), all.size(), kPlaceSlots)) return others;
    for (int iSlot = 0; iSlot < kPlaces; ++iSlot) {
        if (all[iSlot * kPlaceSize] == 0 || _file->mine.contains(iSlot)) continue;
        std::array<char, kPlaceSize> bytes{};
        std::memcpy(bytes.data(), all.data() + iSlot * kPlaceSize, kPlaceSize);
        const Record record = Decode(bytes);
        if (record.state == Record::State::Free) continue;
        others.push_back({iSlot, record, IsHeldElsewhere(_file->descriptor, PlaceAt(iSlot), kPlaceSize)});
    }
    return others;
}

Place Slots::Take(const Record& record) {
    const auto bytes = Encode(record);
    if (!_file || !bytes) return {};
    for (int iSlot = 0; iSlot < kPlaces; ++iSlot) {
        if (_file->mine.contains(iSlot)) continue;
        char cState = 1;
        ReadAt(_file->descriptor, &cState, 1, PlaceAt(iSlot) + kState);
        if (cState != 0 || !TryLock(_file->descriptor, PlaceAt(iSlot), kPlaceSize, F_WRLCK)) continue;
        if (!WriteAt(_file->descriptor, bytes->data(), bytes->size(), PlaceAt(iSlot))) {
            TryLock(_file->descriptor, PlaceAt(iSlot), kPlaceSize, F_UNLCK);
            return {};
        }
        _file->mine.insert(iSlot);
        return {_file, iSlot};
    }
    return {};
}

std::optional<std::pair<Place, Record>> Slots::Adopt(int iSlot) {
    if (!_file || _file->mine.contains(iSlot)) return std::nullopt;
    if (!TryLock(_file->descriptor, PlaceAt(iSlot), kPlaceSize, F_WRLCK)) return std::nullopt;
    std::array<char, kPlaceSize> bytes{};
    ReadAt(_file->descriptor, bytes.data(), bytes.size(), PlaceAt(iSlot));
    const Record record = Decode(bytes);
    if (record.state == Record::State::Free) {
        const char cFree = 0;
        WriteAt(_file->descriptor, &cFree, 1, PlaceAt(iSlot) + kState);  // what cannot be read tells nothing
        TryLock(_file->descriptor, PlaceAt(iSlot), kPlaceSize, F_UNLCK);
        return std::nullopt;
    }
    _file->mine.insert(iSlot);
    return std::pair{Place{_file, iSlot}, record};
}

std::uint64_t GenerationOf(const SlotFile* file) {
    std::uint64_t iGeneration = 0;
    if (file) ReadAt(file->descriptor, &iGeneration, sizeof iGeneration, kGeneration);
    return iGeneration;
}

std::uint64_t NextGeneration(const SlotFile* file) {
    if (!file) return 0;
    const std::uint64_t iNext = GenerationOf(file) + 1;
    WriteAt(file->descriptor, &iNext, sizeof iNext, kGeneration);
    return iNext;
}

QByteArray Slots::Token() const {
    return _file ? _file->token : QByteArray();
}

std::set<QByteArray> RunningOf(const SlotFile* file) {
    std::set<QByteArray> running;
    if (!file) return running;
    if (!file->token.isEmpty()) running.insert(file->token);
    for (int iSlot = 0; iSlot < kProcesses; ++iSlot) {
        if (!IsHeldElsewhere(file->descriptor, ProcessAt(iSlot), kProcessSize)) continue;
        std::array<char, kProcessSize> bytes{};
        ReadAt(file->descriptor, bytes.data(), bytes.size(), ProcessAt(iSlot));
        const QByteArray token(bytes.data(), static_cast<qsizetype>(::strnlen(bytes.data(), bytes.size())));
        if (!token.isEmpty()) running.insert(token);
    }
    return running;
}

void Slots::Forget() {
    // Closing this process's copy of the parent's open file lets go of nothing: the parent still has it open.
    if (_file) _file->mine.clear();
    _file.reset();
    _sPath.clear();
}

Loaded Load(const QString& sPath, const QByteArray& boot, std::int64_t iNow, std::int64_t iLongest) {
    Loaded loaded;
    const int descriptor = FileSystem::OpenOwnFile(sPath, O_RDONLY);
    if (descriptor < 0) {
        if (errno == ENOENT) return loaded;
        if (errno != ENOTSUP && errno != EACCES) throw Error::FromErrno(errno, "Cannot read " + sPath);
        loaded.bAside = true;  // a link, a FIFO, a folder, another user's or one that this user may not read
        return loaded;
    }
    const FileDescriptor file(descriptor);
    // Larger than any book that this version writes: it is set aside by its size alone, never read, since whoever
    // asks the count would wait for it.
    struct stat status{};
    if (::fstat(descriptor, &status) != 0 || status.st_size > kLargestFile) {
        loaded.bAside = true;
        return loaded;
    }
    QByteArray content;
    content.reserve(static_cast<qsizetype>(status.st_size));
    char buffer[65536];
    for (ssize_t iRead; (iRead = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
        if (iRead < 0) {
            if (errno == EINTR) continue;
            // What was read so far is no damage of the book: it cannot be read just now, and stays as it is.
            throw Error::FromErrno(errno, "Cannot read " + sPath);
        }
        content.append(buffer, iRead);
        if (content.size() > kLargestFile) break;  // it grows as it is read
    }
    QJsonParseError error{};
    const QJsonDocument document =
        content.size() > kLargestFile ? QJsonDocument() : QJsonDocument::fromJson(content, &error);
    content.clear();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        loaded.bAside = true;
        return loaded;
    }
    loaded.stored = document.object();
    loaded.book = Book::Decode(loaded.stored, boot, iNow, iLongest, kMostAccounts);
    return loaded;
}

Stamp Stamp::Of(const QString& sPath) {
    struct stat status{};
    if (::lstat(Native(sPath).constData(), &status) != 0) return {};
    return {status.st_dev, status.st_ino, status.st_size,
            std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

BookLock::BookLock(const QString& sPath, std::chrono::milliseconds timeout) {
    _descriptor = FileSystem::OpenOwnFile(sPath, O_RDWR | O_CREAT);
    if (_descriptor < 0 && FileSystem::Exists(sPath)) {
        try {
            FileSystem::SetAside(sPath);
        } catch (const std::exception&) {
            return;
        }
        _descriptor = FileSystem::OpenOwnFile(sPath, O_RDWR | O_CREAT);
    }
    if (_descriptor < 0) return;
    const QDeadlineTimer deadline(timeout);
    while (::flock(_descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        if (deadline.hasExpired()) {
            _bBusy = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    _bHeld = true;
}

BookLock::~BookLock() {
    if (_descriptor >= 0) ::close(_descriptor);
}

}  // namespace LogInRefusals::Store
