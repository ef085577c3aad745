#include "core/Ciphers.h"

#include "core/Log.h"
#include "core/Reports.h"
#include "platform/Aes.h"
#include "platform/Error.h"

namespace {

QByteArray KeyBytes(const QString& sKey) {
    return sKey.leftJustified(16, '3').toUtf8();
}

Error MissingArgument(const QString& sName, std::source_location where = std::source_location::current()) {
    return {ErrorKind::InvalidArgument, "Value cannot be null. Parameter name: " + sName, nullptr, where};
}

}  // namespace

QByteArray Utility::EncryptSymetric(const QString& plainText, const QString& sKey) {
    if (plainText.isEmpty()) {
        throw MissingArgument("plainText");
    }
    if (sKey.isEmpty()) {
        throw MissingArgument("Key");
    }
    return Aes::EncryptEcb(KeyBytes(sKey), plainText.toUtf8());
}

std::optional<QString> Utility::DecryptSymetric(const QByteArray& cipherText, const QString& sKey) {
    if (cipherText.isNull()) {
        const Error error = MissingArgument("cipherText");
        LogMessageJsonExAsynch("Exception from DecryptSymetric():", error);
        return "Error in decryption: " + MessageOf(error);
    }
    try {
        return DecodeText(Aes::DecryptEcb(KeyBytes(sKey), cipherText));
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);
        return std::nullopt;
    }
}

QByteArray Utility::EncryptInvertByte(const QString& sText) {
    QByteArray bytes = sText.toUtf8();
    PCLUtility::InvertBits(bytes);
    return bytes;
}

void PCLUtility::InvertBits(QByteArray& bytes) {
    for (char& byte : bytes) {
        byte = static_cast<char>(~byte);
    }
}
