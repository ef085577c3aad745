#pragma once

#include "mp4/SampleLists.h"

namespace MP4 {

/// The first pass over a fragmented recording: reads everything but the media data, and makes of it the boxes that
/// open the ordinary file.
class FragmentIndex {
public:
    /// A stretch of the source.
    struct Extent {
        std::uint64_t uiOffset = 0;
        std::uint64_t uiLength = 0;
    };

    /// Reads the boxes before the first fragment. Throws when they are damaged or announce no fragments.
    void ReadInitialization(BoxReader& source);
    /// Reads fragments up to the end of the source; of one that is cut off, the whole samples count. Throws
    /// `MalformedBox` at any other damage, and the fragments before it stay indexed.
    void ReadFragments(BoxReader& source);
    /// Gives the movie box its durations and sample tables. False when it has no video track to take them.
    bool CompleteMovie();

    FileTypeBox fileTypeBox;
    MovieBox movieBox;
    MediaDataBox mediaDataBoxMerged;
    /// What is to be copied behind the header of `mediaDataBoxMerged`, in order.
    std::vector<Extent> listMediaData;

private:
    void ReadFragment(BoxReader& source);
    void Append(MovieFragmentBox& fragment, std::uint64_t uiPayloadOffset);

    SampleLists _video{Track::Video};
    SampleLists _audio{Track::Audio};
};

}  // namespace MP4
