/*
 * Looks up header values by scanning the raw head anew on each call; the single-value and number
 * lookups both build on the list of all matches.
 */
#include "streaming/rtsp/RTSPResponse.h"

QStringList RTSPResponse::Headers(QStringView sName) const {
    QStringList values;
    for (const auto sLine : QStringView(sHead).split(u'\n')) {
        const auto iColon = sLine.indexOf(u':');
        if (iColon > 0 && sLine.first(iColon).trimmed().compare(sName, Qt::CaseInsensitive) == 0) {
            values << sLine.sliced(iColon + 1).trimmed().toString();
        }
    }
    return values;
}

std::optional<QString> RTSPResponse::Header(QStringView sName) const {
    const auto values = Headers(sName);
    if (values.isEmpty()) return std::nullopt;
    return values.first();
}

std::optional<int> RTSPResponse::NumberHeader(QStringView sName) const {
    const auto sValue = Header(sName).value_or(QString());
    const auto end = std::ranges::find_if_not(sValue, [](QChar c) { return c.isDigit(); });
    bool bOk = false;
    // "12;x" gives 12; a missing header, "-1" or digits too large for an int fail here and give
    // nullopt.
    const int iValue = QStringView(sValue.begin(), end).toInt(&bOk);
    return bOk ? std::optional(iValue) : std::nullopt;
}
