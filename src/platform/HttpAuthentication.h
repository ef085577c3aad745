#pragma once

// How the program tells a web server who it is (RFC 9110 section 11, RFC 7616, RFC 7617), for every request that
// carries a camera's password over HTTP: its streams, its snapshots, talking to it and listening to it.
//
// A first request carries no credentials. A challenge is answered with the strongest Digest that the server offers
// (SHA-256 before MD5), and with Basic only where no Digest can be answered. A Digest nonce that the server has
// accepted is used again, with the next count, on the following requests to the same server with the same credentials,
// until the server asks anew. Each nonce keeps counts of its own, so that requests that met different challenges at
// once never send one nonce with one count twice.
//
// Every request that carries the credentials is a log-in of their account at the server's service
// (platform/logins/LogInRefusals.h), also one with a nonce that had been accepted, and each ends with what the server
// made of it: a 2xx accepts, a 401 to an answer of the nonce that the server has just given refuses, and a 401 that
// brings a newer nonce than the one signed (a camera renews its nonces, stale or not) is answered once with the new one
// and counts nothing, as an answer that is neither (a 403, a 5xx, a redirect) does. Credentials that went out and got
// no answer (a time-out, a hang-up) count as the count says of log-ins without a verdict.

#include <chrono>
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
#include "platform/logins/LogInRefusals.h"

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
    /// Credentials that went out and were not heard of end as `Unanswered` does.
    ~HttpAuthentication();
    HttpAuthentication(const HttpAuthentication&) = delete;
    HttpAuthentication& operator=(const HttpAuthentication&) = delete;

    bool HasCredentials() const { return !_options.sUserName.isEmpty(); }

    /// Takes the credentials' turn at `url` before they go out, where they have none yet: `Go` at once or once an
    /// attempt under way has ended, `HeldBack` when the server has refused them and their account has had its
    /// refusals, `Wait` when `cancel` ends the wait. A taken turn ends without a verdict after `timeout`, the time
    /// left to the request that carries them.
    Task<LogInRefusals::Turn> AwaitTurnAsync(QUrl url, std::chrono::milliseconds timeout, CancelToken cancel);
    /// Whether the first request to `url` carries the credentials, with a nonce that the server has accepted.
    bool HasAcceptedNonce(const QUrl& url) const;

    /// The Authorization value of a first request: an answer to the nonce that the server accepted last, or empty.
    /// Empty too where no turn has been taken for it.
    QByteArray Initial(const QByteArray& method, const QUrl& url);

    /// Whether a 401 with `head` to the last request is to be answered: the credentials are set, a scheme can be
    /// answered, and the last request did not carry an answer to a challenge of this exchange that the server has now
    /// refused. A 401 that calls a nonce stale refuses nothing unless the nonce came from a stale 401 just before.
    bool WillAnswer(const HttpResponseHead& head, const QUrl& url);
    /// The Authorization value for the request again, after `head` asked for credentials (401); empty where
    /// `WillAnswer` says no, or no turn can be had at once where none was taken. Throws `PlainBasicRefused`.
    QByteArray Answer(const HttpResponseHead& head, const QByteArray& method, const QUrl& url);
    /// Whether some scheme of the challenges in `head` can be answered, without taking a turn.
    bool CanAnswer(const HttpResponseHead& head) const;

    /// Tells the answer to the last request for `url`, which counts when it carried credentials: a 2xx clears the
    /// refusals of the server (its scheme, host and port), a 401 is a refusal (unless it calls the nonce stale, where
    /// that did not come from a stale 401 just before, or brings a newer nonce), and any other answer neither counts
    /// nor clears. `Answer` tells a 401 itself. True when the server has refused the credentials, or they were held
    /// back for refusals.
    bool Settle(const HttpResponseHead& head, const QUrl& url);

    /// The last request with the credentials went out and no answer came: its connection timed out or was closed.
    void Unanswered();
    /// The credentials were not judged: the last request did not leave (no connection could be made), or the exchange
    /// ended where no answer to them was to be had. Counts nothing.
    void Dropped();

    /// Whether the server has refused the credentials that it was given.
    bool Refused() const { return _bRefused; }
    /// Whether the count held the credentials back, so that they were not sent.
    bool HeldBack() const { return _bWithheld; }
    /// Whether it held them back because log-ins with them got no answer, rather than for refusals.
    bool HeldBackUnanswered() const { return _bWithheld && _bHeldUnanswered; }

    /// Forgets every nonce, as if the program had just started.
    static void ForgetAll();
    /// The Digest challenge of `head` to answer: the strongest (SHA-256 before MD5) that has a nonce, else the
    /// strongest; none where none can be answered.
    static std::optional<DigestAuthenticationHeader> StrongestDigest(const HttpResponseHead& head);

private:
    /// What the last request carried.
    enum class Sent { Nothing, AcceptedNonce, Answer };

    /// The server and the credentials that a nonce belongs to.
    QString Key(const QUrl& url) const;
    /// What `sent` carries: the challenge taken in `_digest` answered with the next count, or Basic without one.
    QByteArray Sign(Sent sent, const QByteArray& method, const QUrl& url);
    LogInRefusals::LogIn LogInOf(const QUrl& url) const;
    /// Whether the credentials may go out now: a turn has been taken, or the count says go at once.
    bool MayLogIn(const QUrl& url);
    /// The credentials are not to be sent to `url`: the server has refused them, and their account has had its
    /// refusals.
    void HoldBack(const QUrl& url);
    /// Counts the answer to the last request, if that carried credentials and has not been counted.
    void Hear(const HttpResponseHead& head, const QUrl& url);
    /// Whether a 401 brings a Digest nonce other than the one that the last request was signed on, which the server
    /// had given before this exchange: that nonce has had its time, and the credentials were not judged.
    bool RenewsNonce(const HttpResponseHead& head) const;
    /// Whether a 401 gives again the Digest nonce that the last request was signed on.
    bool RepeatsNonce(const HttpResponseHead& head) const;
    /// The strongest Digest challenge of `head` that is well formed, else the strongest that is not.
    static bool IsStale(const HttpResponseHead& head);
    void Log(const QString& sEntry) const;

    Options _options;
    /// The challenge that the last request answered, with its count; none after Basic or no credentials.
    std::optional<DigestAuthenticationHeader> _digest;
    Sent _sent = Sent::Nothing;
    bool _bHeard = true;               ///< the answer to what the last request carried has been counted
    bool _bAnswersStaleNonce = false;  ///< the last answer was to the new nonce of a stale 401
    bool _bLastRefused = false;        ///< the server refused what the last request carried
    bool _bWithheld = false;
    bool _bHeldUnanswered = false;
    bool _bRefused = false;
    LogInRefusals::Attempt _attempt;
};
