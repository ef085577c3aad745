#include "platform/Http.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/HttpAuthentication.h"
#include "platform/TcpConnection.h"

namespace {

[[noreturn]] void ThrowEndedEarly(std::source_location where = std::source_location::current()) {
    throw Error(ErrorKind::Reset, "The connection was closed before the response was complete.", nullptr, where);
}

void RemoveHeader(HttpHeaders& headers, QByteArrayView name) {
    std::erase_if(headers, [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

/// One request and the head of its answer, on a new connection. `*pbSent` turns true once the request has gone out.
Task<std::shared_ptr<HttpBodyStream>> ExchangeAsync(HttpRequest request, QByteArray authorization,
                                                    QDeadlineTimer deadline, bool* pbSent) {
    if (!authorization.isEmpty()) {
        RemoveHeader(request.headers, "Authorization");
        request.headers.emplace_back("Authorization", authorization);
    }
    const QByteArray message = Http::FormatRequest(request.method, request.url, request.headers, request.body);
    const bool bTls = request.url.scheme() == "https";

    auto connection = std::make_unique<TcpConnection>(request.cancel);
    co_await connection->ConnectAsync(request.url.host(), static_cast<quint16>(request.url.port(bTls ? 443 : 80)),
                                      deadline, bTls ? TcpConnection::Security::Tls : TcpConnection::Security::None);
    connection->ThrowIfEnded();
    connection->Write(message);
    *pbSent = true;

    // Credentials that have gone out are heard to their verdict, also when the caller has gone meanwhile.
    const bool bLogIn = !authorization.isEmpty();
    QByteArray received;
    for (;;) {
        while (auto head = HttpResponseHead::Take(received)) {
            if (head->iStatus < 200) continue;  // an interim answer
            head->url = request.url;
            co_return std::make_shared<HttpBodyStream>(std::move(connection), std::move(*head), received, request);
        }
        const QByteArray more =
            co_await (bLogIn ? connection->ReadVerdictAsync(deadline) : connection->ReadAsync(deadline));
        if (more.isEmpty()) ThrowEndedEarly();
        received += more;
    }
}

/// The later of the request's deadline and the time that a log-in is given for the camera's verdict: cameras that
/// slow down failed log-ins refuse late, and a refusal that is not heard is sent again.
QDeadlineTimer LogInDeadline(QDeadlineTimer deadline) {
    const QDeadlineTimer verdict(Scaled(LogInRefusals::kLogInTimeout));
    return deadline.isForever() || deadline > verdict ? deadline : verdict;
}

/// Takes the turn of the request's credentials, waiting while log-ins with them are under way. That wait is not the
/// server's to answer for, so it takes nothing of the request's time. Gives the deadline of the exchange that carries
/// them. Throws `Cancelled` when the request ends first: a request that is told to wait never goes without its
/// credentials for that.
Task<QDeadlineTimer> TakeTurnAsync(HttpAuthentication& authentication, QUrl url, CancelToken cancel,
                                   QDeadlineTimer deadline) {
    const bool bForever = deadline.isForever();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    const auto timeout = std::max(left, std::chrono::milliseconds(Scaled(LogInRefusals::kLogInTimeout)));
    const auto turn = co_await authentication.AwaitTurnAsync(
        std::move(url), bForever ? LogInRefusals::kLogInTimeout : timeout, std::move(cancel));
    if (turn == LogInRefusals::Turn::Wait) {
        throw Error(ErrorKind::Cancelled, "The request ended while it waited for its turn to log in.");
    }
    co_return bForever ? deadline : QDeadlineTimer(left);
}

/// One exchange, whose failure tells the credentials that it carried whether they went out.
Task<std::shared_ptr<HttpBodyStream>> HeardExchangeAsync(HttpRequest request, QByteArray authorization,
                                                         QDeadlineTimer deadline, HttpAuthentication& authentication) {
    bool bSent = false;
    const bool bLogIn = !authorization.isEmpty();
    std::exception_ptr failure;
    try {
        co_return co_await ExchangeAsync(std::move(request), authorization, bLogIn ? LogInDeadline(deadline) : deadline,
                                         &bSent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (bLogIn && bSent) {
        authentication.Unanswered();  // timed out, hung up, or cut short by quitting: the camera may judge them still
    } else {
        authentication.Dropped();
    }
    std::rethrow_exception(failure);
}

Task<std::shared_ptr<HttpBodyStream>> AuthenticatedExchangeAsync(HttpRequest request, QDeadlineTimer deadline) {
    HttpAuthentication authentication({.sUserName = request.credentials.sUserName,
                                       .sPassword = request.credentials.sPassword,
                                       .bSecureOrigin = request.credentials.bSecureOrigin,
                                       .log = request.credentials.log});
    if (authentication.HasAcceptedNonce(request.url))
        deadline = co_await TakeTurnAsync(authentication, request.url, request.cancel, deadline);
    QByteArray authorization = authentication.Initial(request.method, request.url);
    auto stream = co_await HeardExchangeAsync(request, authorization, deadline, authentication);
    // The verdict on what the last request carried is in before the next turn is asked for, and counts also where
    // the caller has gone meanwhile; then nothing more is sent.
    const auto endIfLeft = [&] {
        if (!request.cancel.IsCancelled()) return;
        authentication.Settle(stream->Head(), request.url);
        request.cancel.ThrowIfCancelled();
    };
    endIfLeft();
    while (authentication.WillAnswer(stream->Head(), request.url)) {
        deadline = co_await TakeTurnAsync(authentication, request.url, request.cancel, deadline);
        authorization = authentication.Answer(stream->Head(), request.method, request.url);
        if (authorization.isEmpty()) break;
        stream.reset();  // some cameras serve one connection at a time
        stream = co_await HeardExchangeAsync(request, authorization, deadline, authentication);
        endIfLeft();
    }
    stream->bCredentialsRefused = authentication.Settle(stream->Head(), request.url);
    stream->bCredentialsHeldBack = authentication.HeldBack();
    stream->bCredentialsUnanswered = authentication.HeldBackUnanswered();
    // The body of an answer to a log-in has the time that the log-in had.
    stream->deadline = authorization.isEmpty() ? deadline : LogInDeadline(deadline);
    co_return stream;
}

/// The request that the answer redirects to, if it does so and that is safe.
std::optional<HttpRequest> Redirected(HttpRequest request, const HttpResponseHead& head) {
    const bool bKeepsMethod = head.iStatus == 307 || head.iStatus == 308;
    const QByteArray location = head.Header("Location");
    if ((!bKeepsMethod && (head.iStatus < 301 || head.iStatus > 303)) || location.isEmpty()) return std::nullopt;

    const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
    const bool bLeavesTls = request.url.scheme() == "https" && target.scheme() != "https";
    if (request.iMaxRedirects-- <= 0 || !Http::IsWebAddress(target) || bLeavesTls) return std::nullopt;

    if (!bKeepsMethod && request.method != "HEAD") {
        request.method = "GET";
        request.body.clear();
        RemoveHeader(request.headers, "Content-Type");
    }
    // An ONVIF request has its credentials in the body: it goes again only to the service that was given them, and
    // another port of the host may be another camera.
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == "https" ? 443 : 80); };
    if (!request.body.isEmpty() && (target.host() != request.url.host() || port(target) != port(request.url)))
        return std::nullopt;
    if (target.host() != request.url.host()) {
        request.credentials = {};
        RemoveHeader(request.headers, "Authorization");
        RemoveHeader(request.headers, "Cookie");
    }
    request.url = target;
    return request;
}

}  // namespace

QString HttpResponse::Text() const {
    static const QRegularExpression charset(R"(charset="?([\w-]+))", QRegularExpression::CaseInsensitiveOption);
    const QByteArray name = charset.match(QString::fromLatin1(Header("Content-Type"))).captured(1).toLatin1();
    const auto named = QStringConverter::encodingForName(name.constData()).value_or(QStringConverter::Utf8);
    return QStringDecoder(QStringConverter::encodingForData(body).value_or(named)).decode(body);
}

HttpBodyStream::HttpBodyStream(std::unique_ptr<TcpConnection> connection, HttpResponseHead head, QByteArray received,
                               const HttpRequest& request)
    : _connection(std::move(connection)),
      _head(std::move(head)),
      _readTimeout(request.readTimeout),
      _maxBodySize(request.maxBodySize),
      _decoder(_head, request.method),
      _received(std::move(received)) {}

HttpBodyStream::~HttpBodyStream() = default;

Task<QByteArray> HttpBodyStream::ReadAsync(qsizetype maxSize) {
    return ReadUntilAsync(maxSize, QDeadlineTimer(_readTimeout));
}

Task<QByteArray> HttpBodyStream::ReadToEndAsync(std::chrono::milliseconds timeout) {
    const auto self = shared_from_this();
    const QDeadlineTimer deadline(timeout);
    QByteArray body;
    for (;;) {
        const QByteArray more = co_await ReadUntilAsync(_maxBodySize + 1, deadline);
        if (more.isEmpty()) co_return body;
        if (more.size() > _maxBodySize - body.size()) throw Error(ErrorKind::InvalidData, "The response is too large.");
        body += more;
    }
}

void HttpBodyStream::Close() {
    _connection->Close();
}

Task<QByteArray> HttpBodyStream::ReadUntilAsync(qsizetype maxSize, QDeadlineTimer deadline) {
    const auto self = shared_from_this();
    _connection->ThrowIfEnded();
    for (;;) {
        QByteArray body = _decoder.Take(_received, maxSize);
        if (!body.isEmpty() || _decoder.IsComplete() || maxSize <= 0) co_return body;

        const QByteArray more = co_await _connection->ReadAsync(deadline);
        if (more.isEmpty()) {
            if (!_decoder.MayEnd()) ThrowEndedEarly();
            co_return more;
        }
        _received += more;
    }
}

bool Http::IsWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == "http" || url.scheme() == "https");
}

Task<HttpResponse> Http::SendAsync(HttpRequest request) {
    const auto stream = co_await OpenAsync(std::move(request));
    const QByteArray body = co_await stream->ReadToEndAsync(
        std::chrono::duration_cast<std::chrono::milliseconds>(stream->deadline.remainingTimeAsDuration()));
    co_return HttpResponse{stream->Head(), body};
}

Task<std::shared_ptr<HttpBodyStream>> Http::OpenAsync(HttpRequest request) {
    if (!IsWebAddress(request.url)) {
        throw Error(ErrorKind::InvalidArgument, "The address is not a valid http or https address.");
    }
    const QDeadlineTimer deadline(request.timeout);
    for (;;) {
        auto stream = co_await AuthenticatedExchangeAsync(request, deadline);
        auto next = Redirected(request, stream->Head());
        if (!next) co_return stream;
        request = std::move(*next);
    }
}
