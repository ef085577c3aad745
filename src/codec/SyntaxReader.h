#pragma once

#include <cstdint>
#include <span>

#include "codec/BitStream.h"

/// Reads the syntax elements of one NAL unit, and holds those that steer the parse to the standard's ranges.
/// Every failure is an `Error` of the kind `InvalidData`.
class SyntaxReader : public BitStream {
public:
    /// Opens a unit, with or without start code, and checks its first bit, the forbidden one.
    explicit SyntaxReader(std::span<const std::uint8_t> unit);

    /// An unsigned Exp-Golomb code of at most `ulMax`.
    std::uint64_t ueAtMost(std::uint64_t ulMax, const char* sName);
    /// Reads past Exp-Golomb codes whose values do not matter.
    void SkipCodes(int iCount);

    /// Fails the parse because of the named element unless `bInRange`.
    static void Require(bool bInRange, const char* sName);
};
