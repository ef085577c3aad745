#pragma once

#include <cstdint>
#include <span>

namespace MP4 {

/// Where boxes are written to.
class ByteSink {
public:
    virtual ~ByteSink() = default;

    /// Takes all the bytes, or throws.
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace MP4
