#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

/// The line break of logs, reports and e-mails.
inline const QString NL = QStringLiteral("\r\n");

namespace Utility {

/// `sContent` without `sRemoved` when it ends with that, else unchanged.
QString RemoveLastStringIfExist(const QString& sContent, const QString& sRemoved);

/// The address with "https://" in front unless it names a scheme.
QString WithDefaultScheme(const QString& sAddress);

/// Date and time, to the second, as the user's region writes them.
QString ToRegionalText(const QDateTime& time);

/// Decodes as UTF-8, or as the encoding that a leading byte-order mark names. The mark is dropped.
QString DecodeText(QByteArrayView bytes);

/// One byte a character, with '?' for a character outside ASCII.
QByteArray EncodeASCII(const QString& sText);

}  // namespace Utility

namespace PCLUtility {

/// Whether no character is above 0x7F.
bool IsASCII(const QString& sText);

}  // namespace PCLUtility

namespace Extensions {

/// Scheme and authority of an absolute address: the text before its path.
QString GetLeftPart(const QUrl& uri);

}  // namespace Extensions
