#pragma once

// The program's one HTTP client, for any thread with an event loop.
//
// It is not QNetworkAccessManager because cameras need what that cannot do: a request carries only the headers it is
// given (no User-Agent, Accept or Accept-Encoding), is never sent twice behind the caller's back, has a connection of
// its own however many streams a recorder serves, and shares no cookies or credentials with any other.
//
// A status is never a failure: see `IsSuccess` and `EnsureSuccess`. Failures are `Error`s of these kinds:
// `InvalidArgument` (not an http or https address), `HostNotFound`, `Refused`, `Unreachable`, `Tls`, `Reset`,
// `TimedOut`, `Cancelled`, and `InvalidData` (not HTTP, or too large).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDeadlineTimer>

#include "platform/Async.h"
#include "platform/ByteSource.h"
#include "platform/HttpMessage.h"

class TcpConnection;

/// Given to the request's own host, and to no other that it redirects to, as platform/HttpAuthentication.h says:
/// only when the server asks, and with Digest where it is offered.
struct HttpCredentials {
    QString sUserName;  ///< Empty means no credentials.
    QString sPassword;
    /// The user chose HTTPS for this server, so Basic is never sent to it over plain HTTP.
    bool bSecureOrigin = false;
    /// Hears the course of the authentication, without the password.
    std::function<void(const QString&)> log;
};

struct HttpRequest {
    QUrl url;  ///< Its user information is not used.
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    HttpCredentials credentials;
    /// For everything that `SendAsync` or `OpenAsync` does, challenges and redirects included. A request that carries
    /// credentials has at least `LogInRefusals::kLogInTimeout` for its answer.
    std::chrono::milliseconds timeout = 100s;
    /// For each later read of a stream.
    std::chrono::milliseconds readTimeout = 100s;
    /// For a body that is read whole.
    qsizetype maxBodySize = 32 * 1024 * 1024;
    /// A redirect that is not followed is the answer: one past this number, one from https to another scheme, and one
    /// that would take the body to another host.
    int iMaxRedirects = 10;
    /// Ends the request with `Cancelled`; one whose credentials are on the wire ends once the server has judged them,
    /// so that its verdict counts.
    CancelToken cancel;
};

/// A whole answer.
struct HttpResponse : HttpResponseHead {
    QByteArray body;

    /// The body in the character set that a byte-order mark or the content type names, else as UTF-8.
    QString Text() const;
};

/// An answer whose body is still arriving. The server is held back while nobody reads. It stays on the thread that
/// opened it; dropping it closes the connection.
class HttpBodyStream final : public ByteSource, public std::enable_shared_from_this<HttpBodyStream> {
public:
    HttpBodyStream(std::unique_ptr<TcpConnection> connection, HttpResponseHead head, QByteArray received,
                   const HttpRequest& request);
    ~HttpBodyStream() override;

    const HttpResponseHead& Head() const { return _head; }

    /// The server has refused the credentials of the request, or they were held back.
    bool bCredentialsRefused = false;
    /// They were not sent, since the server has refused them before and their account has had its refusals.
    bool bCredentialsHeldBack = false;
    /// They were held back because log-ins with them got no answer, which is no refusal.
    bool bCredentialsUnanswered = false;
    /// The request's, later where a log-in was given the time for its verdict; for reading the body whole.
    QDeadlineTimer deadline;

    /// The next bytes of the body; none at its end. A body that breaks off throws `Reset`.
    Task<QByteArray> ReadAsync(qsizetype maxSize = 256 * 1024) override;
    /// The rest of the body, within the request's `maxBodySize` and the given time.
    Task<QByteArray> ReadToEndAsync(std::chrono::milliseconds timeout);
    /// Closes the connection. A read that is waiting, and any later one, throws `Cancelled`.
    void Close();

private:
    Task<QByteArray> ReadUntilAsync(qsizetype maxSize, QDeadlineTimer deadline);

    const std::unique_ptr<TcpConnection> _connection;
    const HttpResponseHead _head;
    const std::chrono::milliseconds _readTimeout;
    const qsizetype _maxBodySize;
    HttpBodyDecoder _decoder;
    QByteArray _received;
};

namespace Http {

/// Whether this client can fetch the address: http or https, with a host.
bool IsWebAddress(const QUrl& url);

/// Sends the request and reads the whole answer.
Task<HttpResponse> SendAsync(HttpRequest request);

/// Sends the request and ends as soon as the answer's headers are in. Throws `PlainBasicRefused` where the credentials
/// would cross the network in the clear.
Task<std::shared_ptr<HttpBodyStream>> OpenAsync(HttpRequest request);

}  // namespace Http
