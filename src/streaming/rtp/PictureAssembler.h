#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "codec/SliceData.h"
#include "codec/VideoEncoding.h"

/// Gathers the NAL units of an H.264 or H.265 stream into one sample for each picture.
///
/// A picture ends with the RTP marker bit, which saves waiting for the next picture. Where the marker is lost or never
/// set, it ends before a unit of another time or the first slice of the next picture. Parameter sets and SEI units wait
/// for the picture that follows them, whatever time they carry.
class PictureAssembler {
public:
    using Output = std::function<void(const VideoSample&)>;

    PictureAssembler(VideoEncoding encoding, Output output) : _encoding(encoding), _output(std::move(output)) {}

    /// Takes one whole unit, without start code. Throws for an H.265 slice whose header cannot be read.
    void AddUnit(std::span<const std::uint8_t> unit, std::uint64_t ulStreamTime);

    /// The packet whose units have just been added carried the marker bit.
    void OnMarker();

private:
    void AddSlice(std::span<const std::uint8_t> unit, std::uint8_t byteNALType, std::uint64_t ulStreamTime);
    bool BeginsPicture(std::span<const std::uint8_t> unit, std::uint8_t byteNALType) const;
    void CompleteH26XSample();

    VideoEncoding _encoding;
    Output _output;

    /// The picture being received; it holds at least one slice.
    std::optional<SliceDataVideo> _picture;
    /// Units that precede the next slice.
    std::vector<DataPacket> _leadingUnits;
    std::size_t _iHeldBytes = 0;

    bool _bTrustMarker = true;
    std::optional<std::uint64_t> _ulMarkedTime;
};
