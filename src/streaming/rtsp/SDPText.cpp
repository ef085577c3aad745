/*
 * Picks values out of SDP text by plain line scans. `Find` cuts out one section and keeps its
 * lines, which the attribute getters then search through `Values`. Lines are trimmed, so CRLF and
 * LF endings both work, and the "m=" and "a=" prefixes match in any case. What is absent comes
 * back as empty or `nullopt`, not as an error.
 */
#include "streaming/rtsp/SDPText.h"

QString GetSDPParam(const QString& sName, const QString& sText) {
    for (qsizetype i = 0; (i = sText.indexOf(sName, i, Qt::CaseInsensitive)) >= 0; ++i) {
        auto iEquals = i + sName.size();
        while (iEquals < sText.size() && sText[iEquals].isSpace()) ++iEquals;
        // A hit counts only if "=" follows, spaces aside; otherwise the search goes on one
        // character later. "port" in "ports=1;port=5" gives "5".
        if (iEquals < sText.size() && sText[iEquals] == '=') return sText.sliced(iEquals + 1).section(';', 0, 0);
    }
    return {};
}

std::optional<SDPSection> SDPSection::Find(const QString& sDescription, const QString& sMedia) {
    const QString sStart = "m=" + sMedia;
    std::optional<SDPSection> section;
    for (const auto& sRawLine : sDescription.split('\n')) {
        const auto sLine = sRawLine.trimmed();
        if (section) {
            if (sLine.startsWith("m=", Qt::CaseInsensitive)) break;
            section->_lines << sLine;
        } else if (sLine.startsWith(sStart, Qt::CaseInsensitive)) {
            section = SDPSection();
            // "m=video 0 RTP/AVP 96" leaves the items "0", "RTP/AVP" and "96".
            section->_items = sLine.sliced(sStart.size()).simplified().split(' ', Qt::SkipEmptyParts);
        }
    }
    return section;
}

int SDPSection::Count(const QString& sDescription) {
    int iCount = 0;
    for (const auto& sLine : sDescription.split('\n')) iCount += sLine.trimmed().startsWith("m=", Qt::CaseInsensitive);
    return iCount;
}

std::optional<QString> SDPSection::SessionControl(const QString& sDescription) {
    SDPSection session;
    for (const auto& sRawLine : sDescription.split('\n')) {
        const auto sLine = sRawLine.trimmed();
        if (sLine.startsWith("m=", Qt::CaseInsensitive)) break;
        session._lines << sLine;
    }
    return session.Control();
}

std::optional<QString> SDPSection::Control() const {
    for (const auto& sValue : Values("control")) {
        // An "a=control:" line without a value is passed over, so that a later one can still
        // count.
        if (!sValue.isEmpty()) return sValue;
    }
    return std::nullopt;
}

std::optional<QString> SDPSection::FormatAttribute(const QString& sAttribute, const QString& sFormat) const {
    for (const auto& sValue : Values(sAttribute)) {
        // The format must not run on into another digit: format "9" passes over "96 x=1" but takes
        // "9 x=1" and gives "x=1". The size check keeps the index in range.
        if (sValue.size() > sFormat.size() && sValue.startsWith(sFormat) && !sValue[sFormat.size()].isDigit()) {
            return sValue.sliced(sFormat.size()).trimmed();
        }
    }
    return std::nullopt;
}

QStringList SDPSection::Values(const QString& sAttribute) const {
    const QString sStart = "a=" + sAttribute + ':';
    QStringList values;
    for (const auto& sLine : _lines) {
        if (sLine.startsWith(sStart, Qt::CaseInsensitive)) values << sLine.sliced(sStart.size()).trimmed();
    }
    return values;
}
