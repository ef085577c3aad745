#pragma once

#include "codec/SliceData.h"
#include "codec/VideoEncoding.h"

/// The parameter sets of an H.264 or H.265 stream: each one NAL unit without start code, empty until it is known.
struct ParameterSets {
    VideoEncoding encoding = VideoEncoding::H264;
    std::vector<std::uint8_t> vPS;  ///< H.265 only
    std::vector<std::uint8_t> sPS;
    std::vector<std::uint8_t> pPS;
    /// Further PPS that a description names beside `pPS`: pictures may refer to any of them by its identifier.
    std::vector<std::vector<std::uint8_t>> furtherPPS;

    /// The SPS; empty while there is none.
    std::span<const std::uint8_t> GetSPS() const { return sPS; }

    /// The picture size that the SPS gives. Throws when the SPS is missing or does not parse.
    PictureSize GetPictureSize() const;

    /// One sample for each known set, in the order VPS, SPS, PPS, further PPS. The time is on the 90 kHz clock.
    std::vector<VideoSample> ToSamples(std::uint64_t ulStreamTime) const;

    bool operator==(const ParameterSets&) const = default;
};
