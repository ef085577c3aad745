/*
 * Reads bits out of bytes, most significant first, with BitAt turning a bit number into a byte and
 * a shift for both classes. In BitStream the number and Exp-Golomb readers all go through NextBit,
 * whose check of the end throws, while Skip and MoveAfterMark set the position directly. BitQueue
 * keeps its own count of taken bits.
 */
#include "codec/BitStream.h"

#include <algorithm>
#include <limits>

#include "platform/Error.h"

namespace {

// Bit 10 is in byte 1 at shift 5. The callers keep iBit in range; nothing is checked here.
bool BitAt(std::span<const std::uint8_t> bytes, std::size_t iBit) {
    return (bytes[iBit / 8] >> (7 - iBit % 8)) & 1;
}

}  // namespace

bool BitStream::NextBit() {
    // The position moves even when the read then throws, so iIndex() can end up beyond BitCount().
    const std::size_t iBit = _iIndex++;
    if (iBit >= BitCount()) throw Error(ErrorKind::InvalidData, "The bit stream has ended.");
    return BitAt(_bytes, iBit);
}

std::uint64_t BitStream::u(int n) {
    std::uint64_t value = 0;
    for (int i = 0; i < n; ++i) value = value << 1 | NextBit();
    return value;
}

bool BitStream::boolean(int n) {
    bool bAny = false;
    for (int i = 0; i < n; ++i) bAny |= NextBit();
    return bAny;
}

std::uint64_t BitStream::ue() {
    int iZeros = 0;
    // The bits 00101 give two zeros, then u(2) = 1, so the result is (4 | 1) - 1 = 4. A 64th zero
    // is refused because the shift below would be too wide for the type.
    while (!NextBit()) {
        if (++iZeros == 64) throw Error(ErrorKind::InvalidData, "An Exp-Golomb code overflows.");
    }
    return (std::uint64_t{1} << iZeros | u(iZeros)) - 1;
}

std::int64_t BitStream::se() {
    const std::uint64_t code = ue();
    // The codes 1, 2, 3, 4 stand for 1, -1, 2, -2.
    const std::uint64_t magnitude = code / 2 + code % 2;
    if (magnitude > std::numeric_limits<std::int32_t>::max()) {
        throw Error(ErrorKind::InvalidData, "A signed Exp-Golomb code overflows.");
    }
    return code % 2 ? static_cast<std::int64_t>(magnitude) : -static_cast<std::int64_t>(magnitude);
}

void BitStream::Skip(std::size_t n) {
    // The max keeps an empty stream from wrapping below zero, and capping n first keeps the sum
    // from overflowing.
    const std::size_t iLast = std::max<std::size_t>(BitCount(), 1) - 1;
    _iIndex = std::min(_iIndex + std::min(n, iLast), iLast);
}

bool BitStream::MoveAfterMark(std::span<const std::uint8_t> mark) {
    if (_iIndex >= BitCount()) return false;
    const std::size_t iMarkBits = mark.size() * 8;
    for (std::size_t iStart = _iIndex; iStart + iMarkBits <= BitCount(); ++iStart) {
        std::size_t iEqual = 0;
        while (iEqual < iMarkBits && BitAt(_bytes, iStart + iEqual) == BitAt(mark, iEqual)) ++iEqual;
        if (iEqual == iMarkBits) {
            _iIndex = iStart + iMarkBits;
            return _iIndex < BitCount();
        }
    }
    _iIndex = BitCount();
    return false;
}

BitQueue::BitQueue(std::span<const std::uint8_t> bytes, std::size_t iOffset, std::size_t iCount) {
    // Subtracting, once iOffset is known to fit, avoids a sum that could wrap.
    if (iOffset > bytes.size() || iCount > bytes.size() - iOffset) {
        throw Error(ErrorKind::InvalidArgument, "byte array used to construct a BitQueue is not long enough.");
    }
    _bytes = bytes.subspan(iOffset, iCount);
}

std::uint16_t BitQueue::ReadUShort(int n) {
    std::uint16_t value = 0;
    for (int i = 0; i < n; ++i) {
        if (Count() == 0) throw Error(ErrorKind::InvalidData, "The bit queue is empty.");
        value = static_cast<std::uint16_t>(value << 1 | BitAt(_bytes, _iTaken++));
    }
    return value;
}
