#include "platform/MD5Core.h"

#include <QStringEncoder>
#include <QtEndian>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr qsizetype kBlockSize = 64;
using State = std::array<std::uint32_t, 4>;

void DigestBlock(State& state, const char* block) {
    static constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    static const auto kSines = [] {
        std::array<std::uint32_t, 64> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            table[i] = static_cast<std::uint32_t>(std::abs(std::sin(static_cast<double>(i + 1))) * 4294967296.0);
        }
        return table;
    }();

    auto [a, b, c, d] = state;
    for (std::size_t i = 0; i < kSines.size(); ++i) {
        const std::size_t round = i / 16;
        const std::uint32_t mixes[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
        const std::size_t words[] = {i, 5 * i + 1, 3 * i + 5, 7 * i};
        const auto word = qFromLittleEndian<std::uint32_t>(block + 4 * (words[round] % 16));
        const std::uint32_t next = b + std::rotl(a + mixes[round] + kSines[i] + word, kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

QByteArray Encoded(const QString& input, QStringConverter::Encoding encoding) {
    return QStringEncoder(encoding).encode(input);
}

}  // namespace

QByteArray MD5Core::GetHash(const QByteArray& input) {
    // A one bit, zeros, and the length in bits at the end of the last block.
    QByteArray padded = input + '\x80';
    padded.append((kBlockSize - (padded.size() + 8) % kBlockSize) % kBlockSize + 8, '\0');
    qToLittleEndian(static_cast<quint64>(input.size()) * 8, padded.end() - 8);

    State state{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    for (qsizetype offset = 0; offset < padded.size(); offset += kBlockSize) {
        DigestBlock(state, padded.constData() + offset);
    }
    QByteArray digest(sizeof state, '\0');
    qToLittleEndian<std::uint32_t>(state.data(), std::ssize(state), digest.data());
    return digest;
}

QByteArray MD5Core::GetHash(const QString& input, QStringConverter::Encoding encoding) {
    return GetHash(Encoded(input, encoding));
}

QString MD5Core::GetHashString(const QByteArray& input) {
    return QString::fromLatin1(GetHash(input).toHex().toUpper());
}

QString MD5Core::GetHashString(const QString& input, QStringConverter::Encoding encoding) {
    return GetHashString(Encoded(input, encoding));
}
