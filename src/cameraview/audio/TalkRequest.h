#pragma once

#include <optional>

#include <QUrl>

#include "platform/HttpMessage.h"

class HttpAuthentication;

/// What is sent to a camera's talk address, in the form that its make wants. No I/O here.
struct TalkRequest {
    QUrl uri;
    QString sMake;  ///< Null when it is not known.
    QString sUserName;
    QString sPassword;
    /// The camera is reached by HTTPS, so Basic is never sent to it over plain HTTP.
    bool bSecureOrigin = false;

    /// Amcrest cameras take raw PCM, and on the first connection when they let it through.
    bool IsAmcrest() const { return sMake.contains("amcrest", Qt::CaseInsensitive); }
    /// Axis cameras want HTTP/1.0 without a length.
    bool IsAxis() const { return sMake.contains("axis", Qt::CaseInsensitive); }

    /// The request up to its body. Without an answer it is the first one, which carries no credentials and only draws
    /// the camera's challenge; after an answer that asks for credentials it carries them, in the strongest scheme that
    /// the camera offers. Throws `PlainBasicRefused`.
    QByteArray Head(const std::optional<QByteArray>& answer) const;
    /// The same with credentials from `authentication`, which counts them as a log-in until it hears the answer. They
    /// go where it has taken its turn, or the count lets them go at once.
    QByteArray Head(const std::optional<QByteArray>& answer, HttpAuthentication& authentication) const;
    /// Why talking cannot go on after `answer`: a null text unless the camera asks for credentials (401) that cannot
    /// be given, because none are set, it offers no scheme that can be answered, or it has refused them too often.
    QString Unanswerable(const QByteArray& answer) const;
    /// A chunk of 16-bit PCM as it is sent.
    QByteArray Body(const QByteArray& abPCM) const;

    /// The head of an answer that asks for credentials (401), which may have broken off.
    static std::optional<HttpResponseHead> ChallengeOf(QByteArray answer);
};
