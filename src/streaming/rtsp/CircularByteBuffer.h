#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QByteArray>
#include <QIODevice>

#include "platform/Task.h"

/// The ring between a socket and the parser of its bytes. Both ends run on one thread.
class CircularByteBuffer {
public:
    /// No fill is tried with this much free space or less.
    static constexpr int iWritingBufferMinimum = 16'384;
    static constexpr int kFillSize = 2'048;
    /// What a fill gives when the stream has failed.
    static constexpr int kStreamFailed = -2;

    explicit CircularByteBuffer(int iDataBufferSize);

    /// One fill step with what the stream has ready: the count of bytes written, or `kStreamFailed`.
    int WriteFromStream(QIODevice& stream);
    /// Keeps filling until the ring is disposed or the stream fails. Both must outlive the task.
    Task<> StartAutoWriteAsync(QIODevice* stream);

    int getDataLength() const { return _iLength; }
    std::int64_t iTotalBytesReceived() const { return _iTotalBytesReceived; }
    /// The byte at that distance from the oldest; 0 outside what is held.
    std::uint8_t peek(int iOffset) const;
    /// The distance from the oldest byte to the first `b`, or -1.
    int indexOf(std::uint8_t b) const;

    /// Moves up to `iLength` bytes out and gives their count; -1, and nothing moved, when they do not fit.
    int takeBytes(std::span<std::uint8_t> abDest, int iOffset, int iLength);
    /// Waits for a byte; 0 once the ring is disposed. The ring must outlive the task.
    Task<std::uint8_t> takeByteAsync();
    /// Moves exactly `iCount` bytes to the end of the list, or nothing when fewer are held.
    void ReadToList(QByteArray& listData, int iCount);
    /// Moves everything to the end of the list.
    void readToList(QByteArray& listData) { ReadToList(listData, _iLength); }

    void Dispose() { _bDisposed = true; }
    bool IsDisposed() const { return _bDisposed; }

private:
    int Capacity() const { return static_cast<int>(_abBuffer.size()); }
    int ReadFromStream(QIODevice& stream, int iByteToRead);
    /// The held bytes up to the end of the storage; the others follow from its start.
    int LengthBeforeWrap() const { return std::min(_iLength, Capacity() - _iReadStartIndex); }
    int WriteIndex() const { return (_iReadStartIndex + _iLength) % Capacity(); }

    std::vector<std::uint8_t> _abBuffer;
    int _iReadStartIndex = 0;
    int _iLength = 0;
    std::int64_t _iTotalBytesReceived = 0;
    bool _bDisposed = false;
};
