// A GIF file, through the block parsers, the pixel decoding and the composition.

#include "extras/gif/GIFCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kLongestSide = 256;  // larger pictures only slow the search down
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    try {
        const auto structure = GIF::Structure::Parse(bytes);
        const auto& screen = structure.logicalDescriptor;
        if (std::max(screen.usLogicalScreenWidth, screen.usLogicalScreenHeight) > kLongestSide) return 0;
        GIF::Canvas canvas(structure);
        for (const auto& frame : structure.listImageData) {
            if (std::max(frame.imageDescriptor.usWidth, frame.imageDescriptor.usHeight) > kLongestSide) continue;
            canvas.DrawFrame(GIF::DecodeFrame(bytes, structure, frame), frame);
        }
    } catch (const Error&) {
        // Refusing is right.
    }
    return 0;
}
