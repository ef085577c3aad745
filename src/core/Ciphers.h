#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The ciphers of exported camera lists. They are fixed by the file formats and too weak for anything else: secrets
/// that stay on this computer go through platform/DataProtection.h.
namespace Utility {

/// AES-ECB with PKCS #7 padding; the key text is filled up to 16 characters with "3". Throws on an empty argument or
/// a key that is not 16, 24 or 32 bytes long.
QByteArray EncryptSymetric(const QString& plainText, const QString& sKey);

/// The plain text. Nothing after a wrong key or damaged data; "Error in decryption: ..." for a null `cipherText`.
std::optional<QString> DecryptSymetric(const QByteArray& cipherText, const QString& sKey);

/// The text's UTF-8 bytes with every bit inverted.
QByteArray EncryptInvertByte(const QString& sText);

}  // namespace Utility

namespace PCLUtility {

/// Inverts every bit, in place.
void InvertBits(QByteArray& bytes);

}  // namespace PCLUtility
