/*
 * Codes the times and the duration that several headers share, 32 or 64 bits wide by box version.
 */
#include "mp4/TimedBox.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace MP4 {
namespace {

constexpr std::uint64_t kSecondsFrom1904To1970 = 2'082'844'800;

std::size_t Width(std::uint8_t version) {
    return version == 1 ? 8 : 4;
}

}  // namespace

void TimedBox::Stamp() {
    creation_time = modification_time = QDateTime::currentSecsSinceEpoch() + kSecondsFrom1904To1970;
}

void TimedBox::Fields(FieldCoder& code) {
    // All ones in version 0 would say that the duration is not known.
    if (std::max({creation_time, modification_time, duration}) >= std::numeric_limits<std::uint32_t>::max())
        version = 1;
    // The version must be settled before this call codes it. The widths below are taken
    // afterwards, so that a version just read governs them.
    MP4BoxFull::Fields(code);
    code.Number(creation_time, Width(version));
    code.Number(modification_time, Width(version));
}

void TimedBox::Duration(FieldCoder& code) {
    code.Number(duration, Width(version));
}

}  // namespace MP4
