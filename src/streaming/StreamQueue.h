#pragma once

#include <cstdint>

#include <QByteArray>
#include <QIODevice>

/// A queue of bytes that refills itself from a stream, with little-endian readers. For one thread.
class StreamQueue {
public:
    /// The stream must outlive the queue.
    explicit StreamQueue(QIODevice& stream) : _stream(&stream) {}

    void SetStream(QIODevice& stream) { _stream = &stream; }
    bool CanRead() const { return _stream->isReadable(); }

    /// 0 when the stream gives nothing more.
    std::uint8_t DequeueByte();
    std::int16_t DequeueInt16() { return static_cast<std::int16_t>(DequeueUInt16()); }
    std::uint16_t DequeueUInt16() { return static_cast<std::uint16_t>(DequeueLittleEndian(2)); }
    std::int32_t DequeueInt32() { return static_cast<std::int32_t>(DequeueUInt32()); }
    std::uint32_t DequeueUInt32() { return static_cast<std::uint32_t>(DequeueLittleEndian(4)); }
    std::uint64_t DequeueUInt64() { return DequeueLittleEndian(8); }

    /// Takes at least `iMinimum` bytes and then goes on until they end with `abMark` or the stream ends, and gives
    /// all of them. Throws after a million bytes without the mark.
    QByteArray MoveTo(const QByteArray& abMark, qsizetype iMinimum = 0);

private:
    bool HasByte();
    std::uint64_t DequeueLittleEndian(int iBytes);

    QIODevice* _stream;
    QByteArray _abBuffer;
    qsizetype _iNext = 0;
};
