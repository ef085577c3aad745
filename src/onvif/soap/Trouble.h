#pragma once

#include <optional>

#include <QStringList>

#include "platform/Error.h"

namespace onvif {

/// What went wrong with an answer. The code that reads answers only collects this; the client logs and reports it.
struct Trouble {
    /// For the debugging log.
    std::optional<Error> failure;
    /// When not empty, `failure` is unexpected and is reported under this text.
    QString sReport;
    /// For the user, who gets to see the first.
    QStringList errorTexts;
};

/// How much of an answer an error text or a report quotes.
inline constexpr qsizetype kMaxQuotedCharacters = 10'000;
/// How much of an answer the debugging log gets.
inline constexpr qsizetype kMaxLoggedCharacters = 32 * 1024;

}  // namespace onvif
