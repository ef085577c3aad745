#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// Keeps secrets in files unreadable without this user's key, which is made at first use and lies beside the
/// settings. Any thread may call.
namespace DataProtection {

/// The protected form: a version prefix and Base64 text, different at every call. Throws when the key can be neither
/// read nor made.
QString Protect(const QString& sSecret);

/// The secret, or nothing when the text is not a protected form, is damaged, or was made with another key.
std::optional<QString> Unprotect(const QString& sProtected);

/// A keyed hash (HMAC-SHA256) of the data with this user's key, in hex: the same for the same data on this profile,
/// and of no use to anyone without the key. Throws when the key can be neither read nor made.
QByteArray KeyedHash(QByteArrayView data);

/// Whether the text has the prefix of a protected form, of this or a later version.
bool IsProtected(const QString& sText);

}  // namespace DataProtection
