#pragma once

// How the program tells a web server who it is (RFC 9110 section 11, RFC 7616, RFC 7617), for every request that
// carries a camera's password over HTTP: its streams, its snapshots, talking to it and listening to it.
//
// A first request carries no credentials. A challenge is answered with the strongest Digest that the server offers
// (SHA-256 before MD5), and with Basic only where no Digest can be answered. A Digest nonce that the server has
// accepted is used again, with the next count, on the following requests to the same server with the same credentials,
// until the server asks anew. Each nonce keeps counts of its own, so that requests that met different challenges at
// once never send one nonce with one count twice.

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "platform/Async.h"
#include "platform/DigestAuthenticationHeader.h"
#include "platform/Error.h"
#include "platform/HttpMessage.h"
#include "platform/LogInRefusals.h"

/// Basic was the only scheme offered, for an address that the user chose to reach by HTTPS and that is now plain HTTP:
/// the password would cross the network in the clear. Its kind is `Denied`.
class PlainBasicRefused : public Error {
public:
    explicit PlainBasicRefused(const QUrl& url, std::source_location where = std::source_location::current());
};

/// The credentials of one exchange of one or more requests with a server.
class HttpAuthentication {
public:
    struct Options {
        QString sUserName;  ///< Empty means no credentials.
        QString sPassword;
        /// The user chose HTTPS for this camera, so Basic is never sent to it over plain HTTP.
        bool bSecureOrigin = false;
        /// Hears each challenge and each answer, without the password, for a request's log.
        std::function<void(const QString&)> log;
    };

    explicit HttpAuthentication(Options options);

    bool HasCredentials() const { return !_options.sUserName.isEmpty(); }

    /// The Authorization value of a first request: an answer to the nonce that the server accepted last, or empty.
    QByteArray Initial(const QByteArray& method, const QUrl& url);

    /// The Authorization value for the request again, after `head` asked for credentials (401); empty when there is
    /// no scheme to answer, or a challenge has been answered already (unless it said that its nonce was stale).
    /// Throws `PlainBasicRefused`.
    QByteArray Answer(const HttpResponseHead& head, const QByteArray& method, const QUrl& url);

    /// Waits, where the credentials are to go out to `url`, until their account may take one more log-in, so that
    /// paths that log in at once never have more than `LogInRefusals::kMax` refused together.
    Task<> AwaitTurnAsync(QUrl url, CancelToken cancel);
    /// Whether the first request to `url` carries the credentials, with a nonce that the server has accepted.
    bool HasAcceptedNonce(const QUrl& url) const;

    /// Tells the answer to the last request for `url`. True when the server has refused the credentials, or their
    /// account has been refused so often that they were not sent.
    bool Settle(const HttpResponseHead& head, const QUrl& url);

    /// Whether the server has refused the credentials that it was given.
    bool Refused() const { return _bRefused; }

    /// Forgets every nonce, as if the program had just started.
    static void ForgetAll();

private:
    /// The server and the credentials that a nonce belongs to.
    QString Key(const QUrl& url) const;
    LogInRefusals::LogIn LogInOf(const QUrl& url) const;
    /// Whether the credentials may go out, within the refusals that their account allows.
    bool MayLogIn(const QUrl& url);
    void Log(const QString& sEntry) const;

    Options _options;
    /// The challenge that the last request answered, with its count; none after Basic or no credentials.
    std::optional<DigestAuthenticationHeader> _digest;
    int _iAnswers = 0;  // to challenges of this exchange, not with a remembered nonce
    bool _bSentCredentials = false;
    bool _bWithheld = false;
    bool _bRefused = false;
    LogInRefusals::Attempt _attempt;
};
