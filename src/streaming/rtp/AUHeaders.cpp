#include "streaming/rtp/AUHeaders.h"

#include <optional>

namespace {

using Fault = AccessUnits::Fault;

/// Bits of a byte range, most significant first, that refuses to read past its end.
class Bits {
public:
    Bits(std::span<const std::uint8_t> bytes, std::size_t iCount) : _bytes(bytes), _iCount(iCount) {}

    std::size_t Left() const { return _iCount - _iTaken; }

    /// Nothing when fewer than `n` bits are left. At most 32.
    std::optional<std::uint32_t> Take(int n) {
        if (static_cast<std::size_t>(n) > Left()) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i, ++_iTaken) {
            value = value << 1 | ((_bytes[_iTaken / 8] >> (7 - _iTaken % 8)) & 1u);
        }
        return value;
    }

    /// A flag, and the field that it announces; nothing when they do not fit.
    std::optional<std::uint32_t> TakeFlagged(int iLength) {
        if (iLength == 0) return 0;
        const auto flag = Take(1);
        if (!flag) return std::nullopt;
        return *flag ? Take(iLength) : 0;
    }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _iCount;
    std::size_t _iTaken = 0;
};

struct Header {
    std::uint32_t uiSize;
    std::uint32_t uiIndex;
};

/// The AU headers in `iBits` bits, or nothing when the last of them does not fit.
std::optional<std::vector<Header>> ReadHeaders(std::span<const std::uint8_t> section, std::size_t iBits,
                                               const AUHeaderFormat& format) {
    Bits bits(section, iBits);
    std::vector<Header> headers;
    while (bits.Left() > 0) {
        const bool bFirst = headers.empty();
        const auto iBefore = bits.Left();
        const auto uiSize = bits.Take(format.sizeLength);
        const auto uiIndex = bits.Take(bFirst ? format.indexLength : format.indexDeltaLength);
        const bool bRest = bits.TakeFlagged(format.CTSDeltaLength).has_value() &&
                           bits.TakeFlagged(format.DTSDeltaLength).has_value() &&
                           bits.Take(format.randomAccessIndication ? 1 : 0).has_value() &&
                           bits.Take(format.streamStateIndication).has_value();
        // A header of no bits after the first would never end the section.
        if (!uiSize || !uiIndex || !bRest || bits.Left() == iBefore) return std::nullopt;
        // An index delta counts the units left out between two units.
        const std::uint32_t uiNext = bFirst ? 0 : headers.back().uiIndex + *uiIndex + 1;
        headers.push_back({format.sizeLength > 0 ? *uiSize : static_cast<std::uint32_t>(format.constantSize), uiNext});
    }
    return headers;
}

}  // namespace

bool AUHeaderFormat::IsValid() const {
    const auto fits = [](int iLength) { return iLength >= 0 && iLength <= kLengthMax; };
    return fits(sizeLength) && fits(indexLength) && fits(indexDeltaLength) && fits(CTSDeltaLength) &&
           fits(DTSDeltaLength) && fits(streamStateIndication) && fits(auxiliaryDataSizeLength) && constantSize >= 0 &&
           !(sizeLength > 0 && constantSize > 0);
}

bool AUHeaderFormat::HasHeaders() const {
    return sizeLength > 0 || indexLength > 0 || indexDeltaLength > 0 || CTSDeltaLength > 0 || DTSDeltaLength > 0 ||
           randomAccessIndication || streamStateIndication > 0;
}

AccessUnits ReadAccessUnits(std::span<const std::uint8_t> payload, const AUHeaderFormat& format) {
    if (!format.IsValid()) return {.fault = Fault::BadFormat};
    auto rest = payload;

    std::vector<Header> headers;
    if (format.HasHeaders()) {
        if (rest.size() < 2) return {.fault = Fault::TooShort};
        const std::size_t iBits = rest[0] << 8 | rest[1];
        const std::size_t iBytes = (iBits + 7) / 8;
        if (rest.size() - 2 < iBytes) return {.fault = Fault::TooShort};
        auto read = ReadHeaders(rest.subspan(2, iBytes), iBits, format);
        if (!read) return {.fault = Fault::TooShort};
        headers = std::move(*read);
        rest = rest.subspan(2 + iBytes);
    }

    if (format.auxiliaryDataSizeLength > 0) {
        Bits bits(rest, rest.size() * 8);
        const auto uiSize = bits.Take(format.auxiliaryDataSizeLength);
        const std::size_t iBytes =
            (static_cast<std::size_t>(format.auxiliaryDataSizeLength) + uiSize.value_or(0) + 7) / 8;
        if (!uiSize || rest.size() < iBytes) return {.fault = Fault::TooShort};
        rest = rest.subspan(iBytes);
    }

    // Without headers the payload is units of the constant size, or one unit.
    if (!format.HasHeaders()) {
        const std::size_t iSize = format.constantSize > 0 ? std::size_t(format.constantSize) : rest.size();
        for (std::size_t i = 0; iSize > 0 && i + iSize <= rest.size(); i += iSize) {
            headers.push_back({static_cast<std::uint32_t>(iSize), static_cast<std::uint32_t>(headers.size())});
        }
    }

    // Without sizes, a single header stands for the rest of the payload.
    if (format.sizeLength == 0 && format.constantSize == 0 && format.HasHeaders()) {
        if (headers.size() != 1) return {.fault = Fault::BadFormat};
        headers[0].uiSize = static_cast<std::uint32_t>(rest.size());
    }

    AccessUnits result;
    for (const auto& [uiSize, uiIndex] : headers) {
        if (uiSize > rest.size()) return {.fault = Fault::TooShort};
        result.units.push_back({uiIndex, rest.first(uiSize)});
        rest = rest.subspan(uiSize);
    }
    if (!rest.empty()) result.fault = Fault::UnusedTail;
    return result;
}
