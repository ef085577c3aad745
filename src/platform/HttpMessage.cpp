/*
 * Turns received bytes into a response head and its body, and formats requests as bytes.
 * `HttpResponseHead::Take` and then `HttpBodyDecoder::Take` consume the front of the same growing
 * buffer, so what lies behind the head is already body. Both may be called again after each read,
 * and hand back nothing while they need more. The decoder picks its framing once, from the head
 * and the request's method, and changes state as bytes are taken. Malformed or oversized input
 * throws `InvalidData`.
 */
#include "platform/HttpMessage.h"

#include <algorithm>

#include <QRegularExpression>

namespace {

// Bounds what a server that never ends its head can make the caller buffer.
constexpr qsizetype kMaxHeadSize = qsizetype{64} * 1024;
constexpr qsizetype kMaxChunkLineSize = 4096;

[[noreturn]] void ThrowMalformed(const char* sWhy, std::source_location where = std::source_location::current()) {
    throw Error(ErrorKind::InvalidData, QString("The server returned an invalid or unrecognized response: ") + sWhy,
                nullptr, where);
}

ErrorKind KindOfStatus(int iStatus) {
    switch (iStatus) {
        case 401:
        case 403:
        case 407: return ErrorKind::Denied;
        case 404:
        case 410: return ErrorKind::NotFound;
        case 429:
        case 503: return ErrorKind::Busy;
        default: return ErrorKind::InvalidData;
    }
}

bool IsNamed(const HttpHeaders::value_type& header, QByteArrayView name) {
    return header.first.compare(name, Qt::CaseInsensitive) == 0;
}

void ReadStatusLine(const QByteArray& line, HttpResponseHead& head) {
    // "HTTP/1.1 200 OK" gives 200 and "OK"; the reason may be missing. The first digit is never 0,
    // so a parsed status cannot be mistaken for the 0 by which `Take` knows that no status line
    // has come.
    static const QRegularExpression form(R"(^HTTP/\d(?:\.\d)? ++([1-9]\d\d)(?: ++(.*))?$)");
    const auto match = form.match(QString::fromLatin1(line));
    if (!match.hasMatch()) ThrowMalformed("it has no status line.");
    head.iStatus = match.captured(1).toInt();
    head.sReason = match.captured(2);
}

void ReadHeaderLine(const QByteArray& line, HttpHeaders& headers) {
    // A line that starts with a blank continues the value before it, which is why `Take` passes
    // header lines untrimmed.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !headers.empty()) {
        headers.back().second += ' ' + line.trimmed();
    } else if (const auto iColon = line.indexOf(':'); iColon > 0) {  // some cameras send stray lines
        headers.emplace_back(line.first(iColon).trimmed(), line.sliced(iColon + 1).trimmed());
    }
}

QByteArray Line(const QByteArray& text) {
    // The request line and each header pass through here, so no value can end its line early and
    // start another header.
    if (text.contains('\r') || text.contains('\n') || text.contains('\0')) {
        throw Error(ErrorKind::InvalidArgument, "An HTTP header must not hold a line break.");
    }
    return text + "\r\n";
}

}  // namespace

HttpStatusError::HttpStatusError(int iStatus, const QString& sReason, std::source_location where)
    : Error(KindOfStatus(iStatus),
            QString("Response status code does not indicate success: %1 (%2).").arg(iStatus).arg(sReason), nullptr,
            where),
      _iStatus(iStatus) {}

// Parses from the first byte on each call and removes nothing until the blank line has come, so an
// incomplete head stays whole for the next call.
std::optional<HttpResponseHead> HttpResponseHead::Take(QByteArray& received) {
    HttpResponseHead head;
    qsizetype iStart = 0;
    // Some cameras end their lines with a line feed alone.
    for (qsizetype iEnd; (iEnd = received.indexOf('\n', iStart)) >= 0 && iEnd < kMaxHeadSize; iStart = iEnd + 1) {
        const QByteArray line = received.sliced(iStart, iEnd - iStart);
        if (line.trimmed().isEmpty()) {
            // Blank lines ahead of the status line are skipped rather than taken for the end of
            // the head.
            if (head.iStatus == 0) continue;
            received.remove(0, iEnd + 1);
            return head;
        }
        if (head.iStatus == 0) {
            ReadStatusLine(line.trimmed(), head);
        } else {
            ReadHeaderLine(line, head.headers);
        }
    }
    // A long buffer is an error only here: a head that ended within the limit has been returned
    // above, however much body follows it.
    if (received.size() >= kMaxHeadSize) ThrowMalformed("its headers are too long.");
    return std::nullopt;
}

QByteArray HttpResponseHead::Header(QByteArrayView name) const {
    const auto found = std::ranges::find_if(headers, [&](const auto& header) { return IsNamed(header, name); });
    return found == headers.end() ? QByteArray() : found->second;
}

std::vector<HttpChallenge> HttpResponseHead::Challenges() const {
    // Commas part both challenges and their parameters. An item that starts with a word that no "=" follows is new.
    static const QRegularExpression item(R"re((?:[^,"]++|"(?:[^"\\]++|\\.)*+"?)++)re");
    // `Digest realm="a,b", nonce="x", Basic realm="c"` splits into three items, as the quoted
    // comma does not part. "Digest" and "Basic" are each followed by a blank and start a
    // challenge; "nonce" meets "=" and goes back to Digest with its comma.
    static const QRegularExpression start(R"(^\s*+([\w-]++)(?:\s++(?!=)(.*))?$)");
    std::vector<HttpChallenge> challenges;
    for (const auto& header : headers) {
        if (!IsNamed(header, "WWW-Authenticate")) continue;
        for (const auto& match : item.globalMatch(QString::fromUtf8(header.second))) {
            if (const auto scheme = start.match(match.captured()); scheme.hasMatch()) {
                challenges.push_back({scheme.captured(1), scheme.captured(2)});
            } else if (!challenges.empty()) {
                challenges.back().sParameter += ',' + match.captured();
            }
        }
    }
    return challenges;
}

void HttpResponseHead::EnsureSuccess(std::source_location where) const {
    if (!IsSuccess()) throw HttpStatusError(iStatus, sReason, where);
}

HttpBodyDecoder::HttpBodyDecoder(const HttpResponseHead& head, QByteArrayView method) {
    bool bCounted = false;
    const qint64 iLength = head.Header("Content-Length").toLongLong(&bCounted);
    // The order matters: an answer to HEAD may name a length though no body follows, and chunked
    // framing overrides a Content-Length.
    if (method.compare("HEAD") == 0 || head.iStatus == 204 || head.iStatus == 304) {
        _state = State::Complete;
    } else if (head.Header("Transfer-Encoding").toLower().contains("chunked")) {
        _state = State::ChunkSize;
    } else if (bCounted && iLength >= 0) {
        // A length of 0 must be complete at once, or the caller would wait for bytes that never
        // come.
        _state = iLength == 0 ? State::Complete : State::Counted;
        _iRemaining = iLength;
    }
}

QByteArray HttpBodyDecoder::Take(QByteArray& received, qsizetype maxSize) {
    // As many chunks as have come: a camera that sends small ones would cost a read each.
    QByteArray body;
    while (body.size() < maxSize) {
        // Loops because the line break after a chunk's data is consumed as an empty size line,
        // which leaves the state as it was.
        while (_state == State::ChunkSize) {
            if (!TakeChunkSize(received)) return body;
        }
        if (IsComplete() || received.isEmpty()) return body;

        // Room, received bytes and a counted remainder are all above 0 here, so each pass takes at
        // least one byte.
        const qsizetype iRoom = maxSize - body.size();
        const qsizetype iCount =
            std::min(received.size(), _state == State::UntilClosed ? iRoom : std::min(iRoom, _iRemaining));
        body.append(received.constData(), iCount);
        received.remove(0, iCount);  // from the front, which moves nothing
        if (_state != State::UntilClosed) {
            _iRemaining -= iCount;
            // "5\r\nhello\r\n0\r\n" runs from size to data, back to size after five bytes, past
            // the empty line, and to complete at 0.
            if (_iRemaining == 0) _state = _state == State::Counted ? State::Complete : State::ChunkSize;
        }
    }
    return body;
}

bool HttpBodyDecoder::TakeChunkSize(QByteArray& received) {
    const qsizetype iEnd = received.indexOf('\n');
    if ((iEnd < 0 ? received.size() : iEnd) > kMaxChunkLineSize) ThrowMalformed("a chunk has no size.");
    if (iEnd < 0) return false;
    // An extension after ";" is ignored: "1a;x=y" is a chunk of 26 bytes.
    const QByteArray size = received.first(iEnd).split(';').first().trimmed();
    received.remove(0, iEnd + 1);
    if (size.isEmpty()) return true;  // the line break after the chunk before

    bool bValid = false;
    _iRemaining = size.toLongLong(&bValid, 16);
    if (!bValid || _iRemaining < 0) ThrowMalformed("a chunk has no size.");
    // The last chunk completes the body at once; trailers and the final line break stay in
    // `received`.
    _state = _iRemaining == 0 ? State::Complete : State::ChunkData;
    return true;
}

QByteArray Http::RequestTarget(const QUrl& url) {
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray query = url.hasQuery() ? '?' + url.query(QUrl::FullyEncoded).toLatin1() : QByteArray();
    return (path.isEmpty() ? "/" : path) + query;
}

QByteArray Http::FormatRequest(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                               const QByteArray& body) {
    // Without this, `authority` would put the URL's user name and password into the Host header.
    QUrl host = url.adjusted(QUrl::RemoveUserInfo);
    // The scheme's own port is left out: port 80 disappears for http but stays for https.
    if (host.port() == (url.scheme() == "https" ? 443 : 80)) host.setPort(-1);

    QByteArray request = Line(method + ' ' + RequestTarget(url) + " HTTP/1.1");
    request += Line("Host: " + host.authority(QUrl::FullyEncoded).toLatin1());
    for (const auto& [name, value] : headers) request += Line(name + ": " + value);
    // A POST or PUT without a body still says "Content-Length: 0", so that the server does not
    // wait for one.
    if (!body.isEmpty() || method == "POST" || method == "PUT") {
        request += Line("Content-Length: " + QByteArray::number(body.size()));
    }
    return request + "Connection: close\r\n\r\n" + body;
}

// "a" and "b" give "Basic YTpi". The first colon parts the two, so a password may hold colons.
QByteArray Http::BasicAuthorization(const QString& sUserName, const QString& sPassword) {
    return "Basic " + QString(sUserName + ':' + sPassword).toUtf8().toBase64();
}
