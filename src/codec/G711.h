#pragma once

#include <cstdint>
#include <span>
#include <vector>

/// Expansion of ITU-T G.711 to 16-bit linear PCM.
namespace G711 {

std::int16_t DecodeG711MuLawByte(std::uint8_t code);
std::int16_t DecodeG711ALawByte(std::uint8_t code);

/// One little-endian sample, two bytes, for each code.
std::vector<std::uint8_t> DecodeG711MuLawBytes(std::span<const std::uint8_t> codes);
std::vector<std::uint8_t> DecodeG711ALawBytes(std::span<const std::uint8_t> codes);

}  // namespace G711

/// Compression of 16-bit linear PCM to G.711 µ-law, one table look-up a sample. Safe on any thread.
namespace G711MuLawEncoder {

inline constexpr int BIAS = 0x84;
/// The largest magnitude that is encoded.
inline constexpr int MAX = 32635;

/// The code of a sample, computed; `ZeroTrap` does not apply.
std::uint8_t encode(int iSample);

std::uint8_t MuLawEncode(std::int16_t sample);
/// Only the low 16 bits count.
std::uint8_t MuLawEncode(std::int32_t sample);
std::vector<std::uint8_t> MuLawEncode(std::span<const std::int16_t> samples);
std::vector<std::uint8_t> MuLawEncode(std::span<const std::int32_t> samples);
/// Encodes little-endian samples; a trailing odd byte is ignored.
std::vector<std::uint8_t> MuLawEncode(std::span<const std::uint8_t> pcm);
/// The same into `target`. Throws when that is shorter than half of `pcm`.
void MuLawEncode(std::span<const std::uint8_t> pcm, std::span<std::uint8_t> target);

/// Whether 0x02 is sent in place of the all-zero code, which some lines cannot carry. Off at first; process-wide.
bool ZeroTrap();
void SetZeroTrap(bool bZeroTrap);

}  // namespace G711MuLawEncoder
