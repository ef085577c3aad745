#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codec/VideoEncoding.h"
#include "playback/Picture.h"

/// Decodes H.264, H.265 or JPEG, a whole picture at a time. For one thread at a time.
class FfmpegVideoDecoder {
public:
    struct Options {
        bool bAllowHardware = false;  ///< VA-API, where there is a device that takes the stream
        QSize size;                   ///< if known; very large pictures are decoded by several threads
    };

    /// Throws when there is no decoder for the encoding or it cannot be opened.
    FfmpegVideoDecoder(VideoEncoding encoding, Options options);
    ~FfmpegVideoDecoder();

    /// Feeds one picture, or parameter sets alone. Gives the picture that is now due, if any.
    PicturePtr Decode(std::span<const std::uint8_t> bytes);

    /// Why the last call of `Decode` refused its input; empty when it did not.
    QString LastError() const;

    /// Whether pictures come out in another order than they go in (B pictures).
    bool Reorders() const;

    static bool HasStartCode(std::span<const std::uint8_t> bytes);

private:
    struct State;
    std::unique_ptr<State> _state;
};
