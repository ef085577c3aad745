/*
 * Converts between 16-bit samples and 8-bit G.711 codes. Decoding computes each sample from the
 * sign, exponent and mantissa in its code, and DecodeAll writes the bytes low first. Encoding
 * looks each sample up in a table that encode fills once, and every MuLawEncode overload ends in
 * the 32-bit one, where the process-wide zero trap is applied.
 */
#include "codec/G711.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/Error.h"

namespace G711 {
namespace {

std::vector<std::uint8_t> DecodeAll(std::span<const std::uint8_t> codes, std::int16_t (*decode)(std::uint8_t)) {
    std::vector<std::uint8_t> pcm(2 * codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::int16_t sample = decode(codes[i]);
        pcm[2 * i] = static_cast<std::uint8_t>(sample);
        pcm[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    return pcm;
}

}  // namespace

std::int16_t DecodeG711MuLawByte(std::uint8_t code) {
    using G711MuLawEncoder::BIAS;
    // The code is sent inverted, so 0xFF is silence: bits = 0 gives (0 + 132) - 132 = 0. Code 0x00
    // gives (252 << 7) - 132 = 32124, made negative by the sign bit.
    const int bits = code ^ 0xFF;
    const int magnitude = ((((bits & 0x0F) << 3) + BIAS) << (bits >> 4 & 7)) - BIAS;
    return static_cast<std::int16_t>(bits & 0x80 ? -magnitude : magnitude);
}

std::int16_t DecodeG711ALawByte(std::uint8_t code) {
    // Here a set sign bit means positive, the reverse of µ-law: 0xD5 becomes 0x80 and decodes to
    // 8.
    const int bits = code ^ 0x55;
    const int exponent = bits >> 4 & 7;
    const int mantissa = ((bits & 0x0F) << 4) + 8;
    // Exponents 0 and 1 share a step of 16; the implied leading bit 0x100 exists only from
    // exponent 1 on, and each further exponent doubles the step.
    const int magnitude = exponent == 0 ? mantissa : (mantissa + 0x100) << (exponent - 1);
    return static_cast<std::int16_t>(bits & 0x80 ? magnitude : -magnitude);
}

std::vector<std::uint8_t> DecodeG711MuLawBytes(std::span<const std::uint8_t> codes) {
    return DecodeAll(codes, DecodeG711MuLawByte);
}

std::vector<std::uint8_t> DecodeG711ALawBytes(std::span<const std::uint8_t> codes) {
    return DecodeAll(codes, DecodeG711ALawByte);
}

}  // namespace G711

namespace G711MuLawEncoder {
namespace {

std::atomic<bool> bZeroTrapOn = false;

/// The code of every sample, by the sample's bit pattern.
const std::array<std::uint8_t, 65536>& pcmToMuLawMap() {
    // Built on first use; the language makes concurrent first calls wait for it. It holds plain
    // encode results, so switching the zero trap later needs no rebuild.
    static const auto map = [] {
        std::array<std::uint8_t, 65536> codes{};
        for (int iSample = -32768; iSample <= 32767; ++iSample) codes[iSample & 0xFFFF] = encode(iSample);
        return codes;
    }();
    return map;
}

template <typename Number>
std::vector<std::uint8_t> EncodeAll(std::span<const Number> samples) {
    std::vector<std::uint8_t> codes(samples.size());
    std::ranges::transform(samples, codes.begin(), [](Number sample) { return MuLawEncode(sample); });
    return codes;
}

}  // namespace

std::uint8_t encode(int iSample) {
    const int sign = iSample < 0 ? 0x80 : 0;
    // The clamp makes the biased sum at most 32767, so its top bit is bit 14 at most; the bias
    // makes it at least 132, so bit 7 or a higher one is set and the search below finds it. Sample
    // 1000 gives 1132, exponent 3, mantissa 1 and the code ~0x31 = 0xCE.
    const int magnitude = std::abs(std::clamp(iSample, -MAX, MAX)) + BIAS;
    int exponent = 7;
    while (exponent > 0 && !(magnitude >> (exponent + 7) & 1)) --exponent;
    const int mantissa = magnitude >> (exponent + 3) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | exponent << 4 | mantissa));
}

std::uint8_t MuLawEncode(std::int32_t sample) {
    const std::uint8_t code = pcmToMuLawMap()[sample & 0xFFFF];
    // Only the loudest negative samples, such as -32768, have the code 0.
    return code == 0 && ZeroTrap() ? 0x02 : code;
}

std::uint8_t MuLawEncode(std::int16_t sample) {
    return MuLawEncode(std::int32_t{sample});
}

std::vector<std::uint8_t> MuLawEncode(std::span<const std::int16_t> samples) {
    return EncodeAll(samples);
}

std::vector<std::uint8_t> MuLawEncode(std::span<const std::int32_t> samples) {
    return EncodeAll(samples);
}

std::vector<std::uint8_t> MuLawEncode(std::span<const std::uint8_t> pcm) {
    std::vector<std::uint8_t> codes(pcm.size() / 2);
    MuLawEncode(pcm, codes);
    return codes;
}

void MuLawEncode(std::span<const std::uint8_t> pcm, std::span<std::uint8_t> target) {
    if (target.size() < pcm.size() / 2) throw Error(ErrorKind::InvalidArgument, "The encoded audio does not fit.");
    // The two bytes form 0 to 65535, not a signed value; the mask in the 32-bit overload makes
    // that right. The bytes 18 FC form 0xFC18, the table entry of -1000.
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) target[i] = MuLawEncode(pcm[2 * i + 1] << 8 | pcm[2 * i]);
}

bool ZeroTrap() {
    return bZeroTrapOn;
}

void SetZeroTrap(bool bZeroTrap) {
    bZeroTrapOn = bZeroTrap;
}

}  // namespace G711MuLawEncoder
