// A fragmented MP4 file, through the transcoder's first pass and out again as the boxes of an ordinary one.

#include <cstdlib>

#include <QBuffer>

#include "mp4/FragmentIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = ToByteArray({data, size});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    MP4::BoxReader reader(buffer);
    MP4::FragmentIndex index;
    try {
        index.ReadInitialization(reader);
        index.ReadFragments(reader);
    } catch (const Error&) {
        if (!index.movieBox.bHaveFragment()) return 0;
    }

    for (const auto& [uiOffset, uiLength] : index.listMediaData) {
        if (uiOffset + uiLength > size) std::abort();
    }
    try {
        if (index.CompleteMovie() && index.movieBox.ToBytes().size() != index.movieBox.Length()) std::abort();
    } catch (const Error&) {
        // A box that was read may still be one that cannot be written.
    }
    return 0;
}
