#pragma once

// Reading values out of a session description and of the headers that share its "name=value;" form.

#include <optional>
#include <utility>

#include <QStringList>

#include "platform/Error.h"

/// The value of `sName=value` up to the next ";", untrimmed; empty when it is absent. The name's case is ignored.
QString GetSDPParam(const QString& sName, const QString& sText);

/// Throws `ErrorKind::InvalidData` unless the text is a number that fits `T`.
template <typename T = int>
T ParseSDPNumber(const QString& sText, int iBase = 10) {
    bool bOk = false;
    const auto value = sText.trimmed().toLongLong(&bOk, iBase);
    if (!bOk || !std::in_range<T>(value)) throw Error(ErrorKind::InvalidData, "Not a valid number: " + sText);
    return static_cast<T>(value);
}

/// One media section of a description: its "m=" line and the lines up to the next one.
class SDPSection {
public:
    /// The first section of a kind, such as "video".
    static std::optional<SDPSection> Find(const QString& sDescription, const QString& sMedia);
    /// How many sections there are, of any kind.
    static int Count(const QString& sDescription);
    /// The value of the first "a=control" line before the first section: the address of the whole presentation.
    static std::optional<QString> SessionControl(const QString& sDescription);

    /// The items of the "m=" line after the kind: port, transport and formats.
    const QStringList& Items() const { return _items; }
    /// The value of the first "a=control" line.
    std::optional<QString> Control() const;
    /// What follows the format in the first line "a=`sAttribute`:`sFormat` ...", trimmed.
    std::optional<QString> FormatAttribute(const QString& sAttribute, const QString& sFormat) const;

private:
    QStringList Values(const QString& sAttribute) const;

    QStringList _items;
    QStringList _lines;
};
