/*
 * Converts camera kinds to and from names through one array whose index is the enumerator's
 * number, so the array must keep the order of the enumeration.
 */
#include "cameras/NVTType.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kNames{"LEGACY", "ONVIF", "MJPEG", "RTSP", "QUARNEL"};

}  // namespace

QString ToString(NVTType type) {
    // A kind cast from a stored number may lie outside the array: 7 gives "7".
    const auto iValue = static_cast<int>(type);
    return iValue >= 0 && iValue < std::ssize(kNames) ? kNames[iValue] : QString::number(iValue);
}

std::optional<NVTType> ParseNVTType(const QString& sName) {
    const auto found = std::ranges::find_if(kNames, [&](const char* name) { return sName == name; });
    if (found == kNames.end()) return std::nullopt;
    return static_cast<NVTType>(found - kNames.begin());
}
