/*
 * Stores the bytes of a stream in a fixed ring and hands them out in order, both ends being kept
 * as a start index and a length. The filling task polls the stream and pauses when nothing can be
 * written, which gives the reader on the same thread its turn to make room. A stream failure
 * disposes the ring, and that also ends a pending wait for a byte.
 */
#include "streaming/rtsp/CircularByteBuffer.h"

#include "platform/Async.h"

CircularByteBuffer::CircularByteBuffer(int iDataBufferSize) : _abBuffer(std::max(iDataBufferSize, 1)) {}

int CircularByteBuffer::WriteFromStream(QIODevice& stream) {
    const int iFree = Capacity() - _iLength;
    // The capacity must exceed this minimum, or nothing would ever be read.
    if (iFree <= iWritingBufferMinimum) return 0;

    const int iCount = ReadFromStream(stream, std::min(iFree, Capacity() - WriteIndex()));
    // A write index of 0 means that this read ended exactly at the end of the storage, so there
    // may be room at its start for more.
    if (iCount <= 0 || WriteIndex() != 0) return iCount;
    return iCount + std::max(WriteFromStream(stream), 0);  // a failure shows again at the next step
}

int CircularByteBuffer::ReadFromStream(QIODevice& stream, int iByteToRead) {
    auto* target = reinterpret_cast<char*>(_abBuffer.data() + WriteIndex());
    const auto iCount = static_cast<int>(stream.read(target, std::min(iByteToRead, kFillSize)));
    if (iCount < 0) return kStreamFailed;
    _iLength += iCount;
    _iTotalBytesReceived += iCount;
    return iCount;
}

Task<> CircularByteBuffer::StartAutoWriteAsync(QIODevice* stream) {
    co_await Delay(1ms);
    while (!_bDisposed) {
        const int iCount = WriteFromStream(*stream);
        if (iCount < 0) Dispose();
        if (iCount == 0) co_await Delay(10ms);
    }
}

std::uint8_t CircularByteBuffer::peek(int iOffset) const {
    return iOffset >= 0 && iOffset < _iLength ? _abBuffer[(_iReadStartIndex + iOffset) % Capacity()] : 0;
}

int CircularByteBuffer::indexOf(std::uint8_t b) const {
    const auto find = [&](int iStart, int iCount) {
        return static_cast<int>(QByteArrayView(_abBuffer.data() + iStart, iCount).indexOf(static_cast<char>(b)));
    };
    // The ring is searched in two runs. With 6 bytes before the wrap, a match at storage index 3
    // is at distance 9.
    const int iTail = LengthBeforeWrap();
    if (const int i = find(_iReadStartIndex, iTail); i >= 0) return i;
    const int i = find(0, _iLength - iTail);
    return i < 0 ? -1 : iTail + i;
}

int CircularByteBuffer::takeBytes(std::span<std::uint8_t> abDest, int iOffset, int iLength) {
    const int iCount = std::clamp(iLength, 0, _iLength);
    // Tests the clamped count: asking for 100 with 20 held succeeds with room for 20.
    if (iOffset < 0 || std::ssize(abDest) - iOffset < iCount) return -1;

    const int iTail = std::min(iCount, LengthBeforeWrap());
    std::copy_n(_abBuffer.data() + _iReadStartIndex, iTail, abDest.data() + iOffset);
    std::copy_n(_abBuffer.data(), iCount - iTail, abDest.data() + iOffset + iTail);
    _iReadStartIndex = (_iReadStartIndex + iCount) % Capacity();
    _iLength -= iCount;
    return iCount;
}

Task<std::uint8_t> CircularByteBuffer::takeByteAsync() {
    while (_iLength == 0 && !_bDisposed) co_await Delay(10ms);
    std::uint8_t b = 0;
    // Disposal wins over bytes still held. As 0 is also a valid byte, the caller has to check
    // `IsDisposed` to tell them apart.
    if (!_bDisposed) takeBytes({&b, 1}, 0, 1);
    co_return b;
}

void CircularByteBuffer::ReadToList(QByteArray& listData, int iCount) {
    // Checked before the list grows, because `takeBytes` would move fewer bytes and leave filler
    // at the end.
    if (iCount <= 0 || iCount > _iLength) return;
    const auto iOffset = static_cast<int>(listData.size());
    listData.resize(iOffset + iCount);
    takeBytes({reinterpret_cast<std::uint8_t*>(listData.data()), static_cast<std::size_t>(listData.size())}, iOffset,
              iCount);
}
