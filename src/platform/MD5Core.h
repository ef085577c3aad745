#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

/// The MD5 digest (RFC 1321), which Digest authentication prescribes.
namespace MD5Core {

/// The 16 bytes of the digest.
QByteArray GetHash(const QByteArray& input);
QByteArray GetHash(const QString& input, QStringConverter::Encoding encoding = QStringConverter::Utf8);

/// The digest as 32 upper-case hexadecimal digits.
QString GetHashString(const QByteArray& input);
QString GetHashString(const QString& input, QStringConverter::Encoding encoding = QStringConverter::Utf8);

}  // namespace MD5Core
