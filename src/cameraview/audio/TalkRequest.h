#pragma once

#include <optional>

#include <QUrl>

#include "platform/DigestAuthenticationHeader.h"

/// What is sent to a camera's talk address, in the form that its make wants. No I/O here.
struct TalkRequest {
    QUrl uri;
    QString sMake;  ///< Null when it is not known.
    QString sUserName;
    QString sPassword;

    /// Amcrest cameras take raw PCM, and on the first connection.
    bool IsAmcrest() const { return sMake.contains("amcrest", Qt::CaseInsensitive); }
    /// Axis cameras want HTTP/1.0 without a length.
    bool IsAxis() const { return sMake.contains("axis", Qt::CaseInsensitive); }

    /// The request up to its body. Without an answer it is the first one, which only draws the camera's challenge.
    QByteArray Head(const std::optional<QByteArray>& answer) const;
    /// A chunk of 16-bit PCM as it is sent.
    QByteArray Body(const QByteArray& abPCM) const;

    /// The Digest challenge of a refusal, whose head may have broken off.
    static std::optional<DigestAuthenticationHeader> ChallengeOf(QByteArray answer);
};
