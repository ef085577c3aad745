/*
 * Small conversions of text, time and addresses that keep no state; those for times follow the
 * user's default locale.
 */
#include "core/Text.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>

QString Utility::RemoveLastStringIfExist(const QString& sContent, const QString& sRemoved) {
    return sContent.endsWith(sRemoved) ? sContent.chopped(sRemoved.size()) : sContent;
}

QString Utility::WithDefaultScheme(const QString& sAddress) {
    return sAddress.contains("://") ? sAddress : "https://" + sAddress;
}

QString Utility::ToRegionalText(const QDateTime& time) {
    // A format such as "HH:mm:ss (t)" loses the zone letter, then the empty brackets, then the
    // blank left at its end, which leaves "HH:mm:ss".
    const QLocale locale;
    // The short time format has no seconds and the long one adds the zone.
    const QString sTimeFormat = locale.timeFormat(QLocale::LongFormat).remove('t').remove("()").trimmed();
    return locale.toString(time.date(), QLocale::ShortFormat) + ' ' + locale.toString(time.time(), sTimeFormat);
}

QString Utility::DecodeText(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

QByteArray Utility::EncodeASCII(const QString& sText) {
    QByteArray bytes = sText.toLatin1();
    // toLatin1 has already put '?' for characters above 0xFF, so this pass handles 0x80 to 0xFF.
    // The cast matters because char may be signed, and such bytes would then compare as negative.
    std::ranges::replace_if(bytes, [](char c) { return static_cast<unsigned char>(c) > 0x7F; }, '?');
    return bytes;
}

bool PCLUtility::IsASCII(const QString& sText) {
    return std::ranges::all_of(sText, [](QChar c) { return c.unicode() <= 0x7F; });
}

QString Extensions::GetLeftPart(const QUrl& uri) {
    return uri.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded);
}
