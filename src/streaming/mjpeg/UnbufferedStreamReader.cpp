/*
 * Keeps the arriving bytes in one buffer with a read position, and serves lines and binary blocks
 * from it. Progress within a line or a search is kept in members, so a repeated call goes on where
 * the last one ran out of bytes.
 */
#include "streaming/mjpeg/UnbufferedStreamReader.h"

#include <algorithm>
#include <utility>

void UnbufferedStreamReader::Append(const QByteArray& bytes) {
    // What has been read is dropped only once it outweighs what waits, so each byte is moved once at most.
    if (_iPosition > 0 && _iPosition >= Available()) _bytes.remove(0, std::exchange(_iPosition, 0));
    _bytes.append(bytes);
}

std::optional<QByteArray> UnbufferedStreamReader::ReadLineOrMark(std::optional<char> mark) {
    while (Available() > 0) {
        const char byte = _bytes.at(_iPosition);
        // Remembered across calls, because CR and LF may arrive in different pieces; the LF then
        // ends no second, empty line.
        const bool bAfterCR = std::exchange(_bAfterCR, byte == '\r');
        if (byte == mark) {
            _line.clear();
            return QByteArray(1, byte);
        }
        ++_iPosition;
        if (byte == '\n' && bAfterCR) continue;
        if (byte == '\r' || byte == '\n') return std::exchange(_line, {});
        if (_line.size() <= kMaxLineLength) _line.append(byte);
    }
    return std::nullopt;
}

bool UnbufferedStreamReader::SkipLineBreaks() {
    while (Available() > 0 && (_bytes.at(_iPosition) == '\r' || _bytes.at(_iPosition) == '\n')) ++_iPosition;
    return Available() > 0;
}

std::optional<QByteArray> UnbufferedStreamReader::Read(qsizetype iCount) {
    if (Available() < iCount) return std::nullopt;
    _bAfterCR = false;
    return _bytes.sliced(std::exchange(_iPosition, _iPosition + iCount), iCount);
}

std::optional<QByteArray> UnbufferedStreamReader::ReadUntil(const QByteArray& delimiter) {
    const qsizetype iFound = _bytes.indexOf(delimiter, _iPosition + _iSearched);
    if (iFound < 0) {
        // The delimiter may have arrived in part. With 100 bytes waiting and a delimiter of 10,
        // the next search starts at byte 90.
        _iSearched = std::max<qsizetype>(0, Available() - delimiter.size());
        return std::nullopt;
    }
    _iSearched = 0;
    auto bytes = Read(iFound - _iPosition);
    _iPosition += delimiter.size();
    return bytes;
}
