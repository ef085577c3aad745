#include "platform/DataProtection.h"

#include "platform/Aes.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

#include <QFileInfo>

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
    if (QFileInfo::exists(sFile)) {
        if (QByteArray key = FileSystem::ReadFile(sFile); key.size() == kKeySize) {
            return key;
        }
        FileSystem::SetAside(sFile);
    }
    const QByteArray key = Aes::RandomBytes(kKeySize);
    FileSystem::ReplaceFile(sFile, key);
    return key;
}

}  // namespace

QString DataProtection::Protect(const QString& sSecret) {
    return kVersion1 + QString::fromLatin1(Aes::SealGcm(ReadOrMakeKey(), sSecret.toUtf8()).toBase64());
}

std::optional<QString> DataProtection::Unprotect(const QString& sProtected) {
    if (!sProtected.startsWith(kVersion1)) {
        return std::nullopt;
    }
    try {
        const QByteArray sealed = QByteArray::fromBase64(sProtected.sliced(kVersion1.size()).toLatin1());
        return QString::fromUtf8(QByteArrayView(Aes::OpenGcm(FileSystem::ReadFile(KeyFile()), sealed)));
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool DataProtection::IsProtected(const QString& sText) {
    return sText.startsWith(kPrefix);
}
