#pragma once

// What HTTP/1.1 messages look like on the wire. No I/O here.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "platform/Error.h"

/// Names and values, in their order.
using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

/// One challenge of a WWW-Authenticate header.
struct HttpChallenge {
    QString sScheme;
    QString sParameter;  ///< Everything after the scheme.
};

/// A status that is not a success. Its kind is `Denied` (401, 403, 407), `NotFound` (404, 410), `Busy` (429, 503) or
/// else `InvalidData`.
class HttpStatusError : public Error {
public:
    HttpStatusError(int iStatus, const QString& sReason, std::source_location where);
    int Status() const { return _iStatus; }

private:
    int _iStatus;
};

/// The status line and the headers of an answer.
struct HttpResponseHead {
    int iStatus = 0;
    QString sReason;
    HttpHeaders headers;
    QUrl url;  ///< Who answered, after redirects.

    /// Takes a complete head off the front of `received`; nothing while more bytes are needed. Throws `InvalidData`
    /// when the bytes are not HTTP or the head exceeds 64 KiB.
    static std::optional<HttpResponseHead> Take(QByteArray& received);

    /// The first header of that name, whatever its case; null when there is none.
    QByteArray Header(QByteArrayView name) const;
    /// The challenges of all WWW-Authenticate headers, in their order.
    std::vector<HttpChallenge> Challenges() const;

    bool IsSuccess() const { return iStatus >= 200 && iStatus < 300; }
    /// Throws an `HttpStatusError` unless the status is a success.
    void EnsureSuccess(std::source_location where = std::source_location::current()) const;
};

/// Finds an answer's body in the bytes after its head: counted, chunked, or up to the end of the connection.
class HttpBodyDecoder {
public:
    HttpBodyDecoder(const HttpResponseHead& head, QByteArrayView method);

    /// Takes up to `maxSize` body bytes off the front of `received`; none when it needs more or the body is
    /// complete. Throws `InvalidData` on a malformed chunk.
    QByteArray Take(QByteArray& received, qsizetype maxSize);

    bool IsComplete() const { return _state == State::Complete; }
    /// Whether the body is whole if the connection ends now.
    bool MayEnd() const { return IsComplete() || _state == State::UntilClosed; }

private:
    enum class State { UntilClosed, Counted, ChunkSize, ChunkData, Complete };

    bool TakeChunkSize(QByteArray& received);

    State _state = State::UntilClosed;
    qint64 _iRemaining = 0;
};

namespace Http {

/// Path and query as a request line names them.
QByteArray RequestTarget(const QUrl& url);

/// A whole request, with Host, Content-Length and "Connection: close" added. Throws `InvalidArgument` when the
/// method or a header holds a line break.
QByteArray FormatRequest(const QByteArray& method, const QUrl& url, const HttpHeaders& headers, const QByteArray& body);

/// The Authorization value "Basic ...", from UTF-8.
QByteArray BasicAuthorization(const QString& sUserName, const QString& sPassword);

}  // namespace Http
