#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

#include "streaming/mjpeg/UnbufferedStreamReader.h"

/// Cuts the body of a multipart HTTP answer into its JPEG pictures. The boundary is learnt from the body, because
/// what cameras announce in the Content-Type often differs from what they send.
class MultipartParser {
public:
    static constexpr qsizetype kMaxFrameBytes = 32 << 20;

    /// Takes the next bytes of the body.
    void Append(const QByteArray& bytes) { _reader.Append(bytes); }

    /// The next whole picture; nothing while more bytes are needed. Throws for a part over `kMaxFrameBytes`.
    std::optional<QByteArray> NextFrame();

    /// The bytes of all parts' bodies so far.
    std::int64_t TotalReadBytes() const { return _lTotalReadBytes; }

private:
    enum class State { Headers, SizedBody, UnsizedBody };

    /// False when it needs more bytes.
    bool ReadHeaderLine();
    std::optional<QByteArray> ReadBody();

    UnbufferedStreamReader _reader;
    State _state = State::Headers;
    QByteArray _abBoundary;
    std::optional<qsizetype> _iContentLength;
    std::int64_t _lTotalReadBytes = 0;
};
