#include "platform/DataProtection.h"

#include "platform/Aes.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

#include <QFile>
#include <QMessageAuthenticationCode>

#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr QLatin1String kPrefix("kestrove-protected:");
constexpr QLatin1String kVersion1("kestrove-protected:1:");
constexpr qsizetype kKeySize = 32;

QString KeyFile() {
    return Folders::Config() + "/data-protection.key";
}

QByteArray ReadOrMakeKey() {
    const QString sFile = KeyFile();
    const FileLock lock(sFile + ".lock");  // two first runs at once must end up with one key
    if (FileSystem::Exists(sFile)) {
        // What is no regular file of this user (a link, dangling or not) is set aside, never read nor written through.
        QByteArray key;
        try {
            key = FileSystem::ReadOwnFile(sFile, kKeySize + 1);
        } catch (const Error& error) {
            if (error.Kind() != ErrorKind::InvalidData) throw;
        }
        if (key.size() == kKeySize) return key;
        FileSystem::SetAside(sFile);
    }
    const QByteArray key = Aes::RandomBytes(kKeySize);
    FileSystem::ReplaceOwnFile(sFile, key);
    return key;
}

/// The key, read again only when its file has changed: a hash is made for every log-in, and reading the key takes a
/// lock.
QByteArray CachedKey() {
    static std::mutex mutex;
    static QString sKnownFile;
    static std::pair<ino_t, timespec> knownFile{};
    static QByteArray known;
    const QString sFile = KeyFile();
    const auto identity = [&]() -> std::optional<std::pair<ino_t, timespec>> {
        struct stat status{};
        if (::lstat(QFile::encodeName(sFile).constData(), &status) != 0) return std::nullopt;
        return std::pair(status.st_ino, status.st_mtim);
    };
    const std::scoped_lock lock(mutex);
    const auto now = identity();
    if (!now || sFile != sKnownFile || now->first != knownFile.first || now->second.tv_sec != knownFile.second.tv_sec ||
        now->second.tv_nsec != knownFile.second.tv_nsec || known.isEmpty()) {
        known = ReadOrMakeKey();
        sKnownFile = sFile;
        knownFile = identity().value_or(std::pair<ino_t, timespec>{});
    }
    return known;
}

}  // namespace

QByteArray DataProtection::KeyedHash(QByteArrayView data) {
    return QMessageAuthenticationCode::hash(data.toByteArray(), CachedKey(), QCryptographicHash::Sha256).toHex();
}

QString DataProtection::Protect(const QString& sSecret) {
    return kVersion1 + QString::fromLatin1(Aes::SealGcm(ReadOrMakeKey(), sSecret.toUtf8()).toBase64());
}

std::optional<QString> DataProtection::Unprotect(const QString& sProtected) {
    if (!sProtected.startsWith(kVersion1)) {
        return std::nullopt;
    }
    try {
        const QByteArray sealed = QByteArray::fromBase64(sProtected.sliced(kVersion1.size()).toLatin1());
        return QString::fromUtf8(QByteArrayView(Aes::OpenGcm(FileSystem::ReadOwnFile(KeyFile()), sealed)));
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool DataProtection::IsProtected(const QString& sText) {
    return sText.startsWith(kPrefix);
}
