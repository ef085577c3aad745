#pragma once

#include <cstdint>
#include <span>
#include <vector>

/// A bit cursor over its own copy of some bytes, most significant bit first, with the Exp-Golomb codes of H.264 and
/// H.265. Reading past the last bit throws.
class BitStream {
public:
    BitStream() = default;
    explicit BitStream(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}
    explicit BitStream(std::span<const std::uint8_t> bytes) : _bytes(bytes.begin(), bytes.end()) {}

    /// Replaces the bits; the read position stays.
    void Initialize(std::vector<std::uint8_t> bytes) { _bytes = std::move(bytes); }

    /// The number of the next bit to read.
    std::size_t iIndex() const { return _iIndex; }
    std::size_t BitCount() const { return _bytes.size() * 8; }

    /// The next `n` bits as a number; of more than 64 the last 64. Nothing is read for `n` of 0 or less.
    std::uint64_t u(int n);
    std::uint16_t ushot(int n) { return static_cast<std::uint16_t>(u(n)); }
    std::uint8_t b(int n) { return static_cast<std::uint8_t>(u(n)); }
    /// Whether any of the next `n` bits is set.
    bool boolean(int n = 1);
    /// An unsigned Exp-Golomb code. Throws for one that does not fit 64 bits.
    std::uint64_t ue();
    /// A signed Exp-Golomb code. Throws for one that does not fit 32 bits.
    std::int64_t se();

    /// Moves `n` bits on, but never past the last bit.
    void Skip(std::size_t n);
    /// Moves behind the next occurrence of the mark, at any bit position, or to the end when there is none.
    /// True when the mark was found and bits are left behind it.
    bool MoveAfterMark(std::span<const std::uint8_t> mark);

private:
    bool NextBit();

    std::vector<std::uint8_t> _bytes;
    std::size_t _iIndex = 0;
};

/// A queue of bits, most significant first, over bytes that must outlive it. Reading from an empty queue throws.
class BitQueue {
public:
    explicit BitQueue(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}
    /// Throws when the range lies outside the bytes.
    BitQueue(std::span<const std::uint8_t> bytes, std::size_t iOffset, std::size_t iCount);

    /// The number of bits left.
    std::size_t Count() const { return _bytes.size() * 8 - _iTaken; }

    /// Takes `n` bits; those that do not fit the result are lost from its top.
    std::uint16_t ReadUShort(int n);
    std::uint8_t ReadByte(int n) { return static_cast<std::uint8_t>(ReadUShort(n)); }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _iTaken = 0;
};
