#pragma once

#include "mp4/MP4Box.h"

namespace MP4 {

/// The transformation that leaves a picture as it is.
inline constexpr std::array<std::int32_t, 9> kUnityMatrix{0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

/// What the movie, track and media headers share: two times and a duration, 32 bits wide in version 0 and 64 bits
/// wide in version 1. Version 1 is written only when a value needs it (a duration in microseconds after 71 minutes).
class TimedBox : public MP4BoxFull {
public:
    using MP4BoxFull::MP4BoxFull;

    std::uint64_t creation_time = 0;  ///< seconds since 1904-01-01 UTC
    std::uint64_t modification_time = 0;
    std::uint64_t duration = 0;

protected:
    /// Sets both times to the present.
    void Stamp();
    /// The version, the flags and the two times.
    void Fields(FieldCoder& code) override;
    void Duration(FieldCoder& code);
};

}  // namespace MP4
