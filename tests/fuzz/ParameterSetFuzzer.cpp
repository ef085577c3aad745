/*
 * Gives the same bytes to each parameter set parser and to the slice parser; an Error counts as a
 * proper refusal.
 */
#include <cstdlib>

#include "codec/H264.h"
#include "codec/H265.h"
#include "codec/NALUnit.h"
#include "platform/Error.h"

namespace {

template <typename Record>
void Parse(std::span<const std::uint8_t> unit) {
    try {
        const Record record(unit);
        // Records without Size() skip this check; the others must report a picture with positive
        // sides.
        if constexpr (requires { record.Size(); }) {
            if (record.Size().iWidth <= 0 || record.Size().iHeight <= 0) std::abort();
        }
    } catch (const Error&) {
        // Refusing a unit is right.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span unit(data, size);
    Parse<H264::SPS>(unit);
    Parse<H264::PPS>(unit);
    Parse<H265::SPS>(unit);
    Parse<H265::PPS>(unit);
    Parse<VCLNAL>(unit);
    return 0;
}
