#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <vector>

/// Qt's bytes as the parsers take them. The view lives as long as `bytes` stays unchanged.
inline std::span<const std::uint8_t> AsBytes(QByteArrayView bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

/// A copy of `bytes` as Qt takes them.
inline QByteArray ToByteArray(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

namespace PCLUtility {

/// The bytes of `value`, most significant first.
template <std::integral T>
constexpr std::array<std::uint8_t, sizeof(T)> GetByteArrayBigEndian(T value) {
    std::array<std::uint8_t, sizeof(T)> bytes{};
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (sizeof(T) - 1 - i)));
    }
    return bytes;
}

/// A four-character code as text: 0x6D6F6F76 gives "moov".
QString GetStringFromUintBigEndian(std::uint32_t value);

/// The four bytes at `index`, most significant first. Throws when they are not all there.
std::uint32_t ToUIntBigEndian(std::span<const std::uint8_t> bytes, std::size_t index);

/// `count` bits from bit `start` on, where bit 0 is the most significant.
constexpr std::uint8_t GetBigEndianBits(std::uint8_t value, int start, int count) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(value << start) >> (8 - count));
}

/// `count` bits from bit `highest` down, where bit 0 is the least significant.
constexpr std::uint8_t GetBits(std::uint8_t value, int highest, int count) {
    return GetBigEndianBits(value, 7 - highest, count);
}

/// Takes a field whose width a length code gives: 1 is a byte, 2 a little-endian 16-bit value, 3 the queue's own
/// 32-bit value, and any other code nothing. Adds the width to `position`.
template <class Queue>
std::uint32_t ReadData(Queue& queue, int& position, int code) {
    switch (code) {
        case 1: position += 1; return static_cast<std::uint8_t>(queue.ReadByte());
        case 2: {
            position += 2;
            const std::uint32_t low = static_cast<std::uint8_t>(queue.ReadByte());
            return low + 256U * static_cast<std::uint8_t>(queue.ReadByte());
        }
        case 3: position += 4; return queue.ReadUInt32();
        default: return 0;
    }
}

/// Reverses the order of the pairs of a hexadecimal text. Empty for a text of odd length.
QString ToLittleEndianString(const QString& sHEX);

/// The bytes that a hexadecimal text spells. Throws on an odd length or another character.
std::vector<std::uint8_t> StringToByteArray(const QString& sHEX);

}  // namespace PCLUtility
