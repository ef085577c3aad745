#include "streaming/StreamQueue.h"

#include "platform/Error.h"

namespace {
constexpr qint64 kRefillSize = 131'072;
constexpr qsizetype kSearchLimit = 1'000'000;
}  // namespace

std::uint8_t StreamQueue::DequeueByte() {
    return HasByte() ? static_cast<std::uint8_t>(_abBuffer.at(_iNext++)) : 0;
}

QByteArray StreamQueue::MoveTo(const QByteArray& abMark, qsizetype iMinimum) {
    QByteArray taken;
    while ((taken.size() < iMinimum || !taken.endsWith(abMark)) && HasByte()) {
        if (taken.size() > kSearchLimit) {
            throw Error(ErrorKind::InvalidData,
                        "More than 1,000,000 bytes have been searched without finding the mark in MoveTo()");
        }
        taken += static_cast<char>(DequeueByte());
    }
    return taken;
}

bool StreamQueue::HasByte() {
    if (_iNext == _abBuffer.size() && CanRead()) {
        _abBuffer = _stream->read(kRefillSize);
        _iNext = 0;
    }
    return _iNext < _abBuffer.size();
}

std::uint64_t StreamQueue::DequeueLittleEndian(int iBytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < iBytes; ++i) value |= std::uint64_t{DequeueByte()} << (8 * i);
    return value;
}
