#pragma once

#include "mp4/MP4Box.h"

namespace MP4 {

/// What the video and audio entries of a sample description begin with.
class SampleEntry : public MP4Box {
public:
    using MP4Box::MP4Box;

    std::array<std::uint8_t, 6> reserved{};
    std::uint16_t data_reference_index = 0;

protected:
    void Fields(FieldCoder& code) override { code(reserved, data_reference_index); }
};

}  // namespace MP4
