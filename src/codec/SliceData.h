#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// Sample times count 100-nanosecond ticks.
inline constexpr std::uint64_t kTicksPerSecond = 10'000'000;

/// The RTP clock of H.264 and H.265 video, in hertz.
inline constexpr std::uint64_t H26x_TIME_SCALE = 90'000;

/// `ulTime` of a clock of `ulClockRate` hertz (above 0) in ticks, rounded down. The plain product would overflow
/// after 237 days of video.
constexpr std::uint64_t ToTicks(std::uint64_t ulTime, std::uint64_t ulClockRate) {
    return ulTime / ulClockRate * kTicksPerSecond + ulTime % ulClockRate * kTicksPerSecond / ulClockRate;
}

/// One piece of a sample: a view on bytes that are shared and never changed. It always lies inside its array.
class DataPacket {
public:
    using Array = std::shared_ptr<const std::vector<std::uint8_t>>;

    /// Takes the bytes over and views all of them.
    explicit DataPacket(std::vector<std::uint8_t> bytes);
    /// From the offset to the end. Throws without an array or for an offset past its end.
    DataPacket(Array abData, std::size_t iDataOffset);
    /// Throws without an array or for a range outside it.
    DataPacket(Array abData, std::size_t iDataOffset, std::size_t iDataLength);

    const Array& abData() const { return _abData; }
    std::size_t iDataOffset() const { return _iDataOffset; }
    std::size_t iDataLength() const { return _iDataLength; }
    std::span<const std::uint8_t> bytes() const { return std::span(*_abData).subspan(_iDataOffset, _iDataLength); }

    /// Drops up to `iCount` bytes from the front of this view; the array is untouched.
    void RemoveFront(std::size_t iCount);

private:
    Array _abData;
    std::size_t _iDataOffset = 0;
    std::size_t _iDataLength = 0;
};

/// One coded sample: a video picture, a JPEG file, an AAC access unit or a block of PCM. Its producer fills it and
/// then publishes it as a `Sample`, which any thread may read. Copying one (to give it another time) shares its bytes.
struct SliceData {
    /// Presentation time in 100-nanosecond ticks.
    std::uint64_t uTimeStampTick = 0;
    /// The same time on the stream's own RTP clock, counted from the first packet of the connection.
    std::uint64_t ulStreamTime = 0;
    /// The pieces, in byte order.
    std::vector<DataPacket> queueData;

    std::size_t getDataSizeTotal() const;
    /// The pieces joined in a new array.
    std::vector<std::uint8_t> getData() const;
    /// Joins the pieces in `target`, which must hold `getDataSizeTotal()` bytes.
    void CopyTo(std::span<std::uint8_t> target) const;
};

/// An H.264 or H.265 sample in Annex B form. Each piece is exactly one NAL unit behind the start code 00 00 00 01.
/// A sample from the RTP receiver is one whole picture, with the parameter sets and SEI units that were sent before it.
struct SliceDataVideo : SliceData {
    /// The sample is a key frame (H.264 type 5; H.265 types 16 to 23, the BLA, IDR and CRA pictures).
    bool bIDR = false;
    /// The NAL unit type of the picture's first slice, or of the parameter set that the sample consists of.
    std::uint8_t byteNALType = 0;
};

using Sample = std::shared_ptr<const SliceData>;
using VideoSample = std::shared_ptr<const SliceDataVideo>;
