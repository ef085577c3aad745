#include "codec/SyntaxReader.h"

#include "codec/NALUnit.h"
#include "platform/Error.h"

SyntaxReader::SyntaxReader(std::span<const std::uint8_t> unit) : BitStream(H265Utility::createBitStream(unit)) {
    if (boolean()) throw Error(ErrorKind::InvalidData, "forbidden_zero_bit is not set to zero");
}

std::uint64_t SyntaxReader::ueAtMost(std::uint64_t ulMax, const char* sName) {
    const std::uint64_t value = ue();
    Require(value <= ulMax, sName);
    return value;
}

void SyntaxReader::SkipCodes(int iCount) {
    for (int i = 0; i < iCount; ++i) ue();
}

void SyntaxReader::Require(bool bInRange, const char* sName) {
    if (!bInRange) throw Error(ErrorKind::InvalidData, QString("%1 is out of range").arg(sName));
}
