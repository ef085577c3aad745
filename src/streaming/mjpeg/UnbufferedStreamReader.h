#pragma once

#include <optional>

#include <QByteArray>

/// Reads text lines and binary data in turn from one stream of bytes, which it is given as they arrive. A read that
/// needs bytes that have not come yet gives nothing, and can be repeated later.
class UnbufferedStreamReader {
public:
    /// Of a longer line only the first `kMaxLineLength` + 1 bytes are kept.
    static constexpr qsizetype kMaxLineLength = 300;

    void Append(const QByteArray& bytes);
    /// The number of bytes that wait to be read.
    qsizetype Available() const { return _bytes.size() - _iPosition; }

    /// The next line, which may be empty. CR, LF and CR LF each end one.
    std::optional<QByteArray> ReadLine() { return ReadLineOrMark(std::nullopt); }
    /// The same, unless `mark` comes before the line's end: then the result is the mark alone, which is left unread,
    /// and the bytes before it are dropped.
    std::optional<QByteArray> ReadLineOrMark(std::optional<char> mark);
    /// Drops line breaks. True once another byte waits.
    bool SkipLineBreaks();

    /// Exactly `iCount` bytes.
    std::optional<QByteArray> Read(qsizetype iCount);
    /// The bytes up to `delimiter`, which is read too but left out.
    std::optional<QByteArray> ReadUntil(const QByteArray& delimiter);

private:
    QByteArray _bytes;
    qsizetype _iPosition = 0;
    QByteArray _line;
    bool _bAfterCR = false;
    /// How many of the waiting bytes `ReadUntil` need not search again.
    qsizetype _iSearched = 0;
};
