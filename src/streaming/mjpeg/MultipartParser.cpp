/*
 * Turns the arriving HTTP body into pictures with a small state machine. Header lines are read
 * until a body begins, the body is taken by its announced length or else up to the learnt
 * boundary, and the state returns to headers. Whenever bytes run out, the state and the reader's
 * position stay as they are, so the same call can be repeated after the next Append.
 */
#include "streaming/mjpeg/MultipartParser.h"

#include <QRegularExpression>

#include "core/Log.h"
#include "platform/Error.h"

namespace {

constexpr char kJPEGStartMark = '\xFF';

std::optional<qsizetype> ParseContentLength(const QByteArray& line) {
    static const QRegularExpression pattern(R"(Content-Length:\s*(\d+))", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch()) return std::nullopt;

    // A number too big for 64 bits fails the conversion and is refused like one over the limit,
    // before any of the body is waited for.
    bool bFits = false;
    const qsizetype iLength = match.captured(1).toLongLong(&bFits);
    if (!bFits || iLength > MultipartParser::kMaxFrameBytes) {
        throw Error(ErrorKind::InvalidData, "The stream announces a picture of " + match.captured(1) + " bytes.");
    }
    return iLength;
}

}  // namespace

std::optional<QByteArray> MultipartParser::NextFrame() {
    for (;;) {
        while (_state == State::Headers) {
            if (!ReadHeaderLine()) return std::nullopt;
        }
        std::optional<QByteArray> body = ReadBody();
        if (!body) return std::nullopt;

        // The length belongs to one part only, while the boundary is kept for the whole stream.
        _state = State::Headers;
        _iContentLength.reset();
        _lTotalReadBytes += body->size();
        // Bytes ahead of the first 0xFF are cut off. A part without one, such as text or an empty
        // body, is passed over.
        if (const qsizetype iStart = body->indexOf(kJPEGStartMark); iStart >= 0) return body->remove(0, iStart);
    }
}

bool MultipartParser::ReadHeaderLine() {
    // A picture can only be taken when its end can be found.
    const bool bExpectPicture = _iContentLength || !_abBoundary.isEmpty();
    const auto line = bExpectPicture ? _reader.ReadLineOrMark(kJPEGStartMark) : _reader.ReadLine();
    if (!line) return false;

    if (bExpectPicture && line->startsWith(kJPEGStartMark)) {
        _state = _iContentLength ? State::SizedBody : State::UnsizedBody;
        // Once only: an entry for every picture would push all else out of the log.
        if (!_iContentLength && _lTotalReadBytes == 0) PCLUtility::AddLog("bMarkFound is true");
    } else if (_iContentLength) {
        // With a known length the blank line ends the headers, even if the body does not start
        // with the mark.
        if (line->isEmpty()) _state = State::SizedBody;
    } else if (line->size() <= UnbufferedStreamReader::kMaxLineLength) {
        if (_abBoundary.isEmpty() && line->startsWith("--")) _abBoundary = *line;
        _iContentLength = ParseContentLength(*line);
    }
    return true;
}

std::optional<QByteArray> MultipartParser::ReadBody() {
    // Repeating this is harmless: once the line breaks are gone, the body's first byte stops the
    // skipping.
    if (_state == State::SizedBody) return _reader.SkipLineBreaks() ? _reader.Read(*_iContentLength) : std::nullopt;

    auto body = _reader.ReadUntil(_abBoundary);
    if (!body && _reader.Available() > kMaxFrameBytes) {
        throw Error(ErrorKind::InvalidData, "A picture in the stream does not end.");
    }
    return body;
}
