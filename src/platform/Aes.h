#pragma once

#include <QByteArray>

/// AES with a key of 16, 24 or 32 bytes. Another key, or data that does not check out, throws
/// `ErrorKind::InvalidData`.
namespace Aes {

/// Bytes from a cryptographic random source.
QByteArray RandomBytes(qsizetype count);

/// ECB with PKCS #7 padding.
QByteArray EncryptEcb(const QByteArray& key, const QByteArray& plain);
QByteArray DecryptEcb(const QByteArray& key, const QByteArray& cipher);

/// GCM: a random nonce of 12 bytes, the enciphered bytes, and a tag of 16 bytes.
QByteArray SealGcm(const QByteArray& key, const QByteArray& plain);
QByteArray OpenGcm(const QByteArray& key, const QByteArray& sealed);

}  // namespace Aes
