#pragma once

#include <memory>

#include "mp4/SampleGroup.h"
#include "mp4/StreamFormat.h"
#include "platform/Task.h"

class SimpleLogger;

namespace MP4 {

class OutputFile;

/// A recording while it runs: a fragmented MP4 file, which plays up to its last fragment whatever becomes of the
/// program. Its operations block and are used by one worker at a time.
class FragmentedFile {
public:
    /// Creates the file, or empties the one that is there. Throws when that fails.
    explicit FragmentedFile(const QString& sPath);
    ~FragmentedFile();

    /// Writes the boxes that come before the first fragment. Throws, before it has written anything, for a format that
    /// no player could use.
    void WriteInitialization(const StreamFormat& format, SimpleLogger& logger);
    /// The format that the file declares; nothing before `WriteInitialization` has succeeded.
    const std::optional<StreamFormat>& Format() const { return _format; }

    /// Appends a fragment, without its audio unless the file has an audio track. When it throws, the file is as it
    /// was before.
    void AddMP4Fragment(const Fragment& fragment, SimpleLogger& logger);

    /// Nothing can be written afterwards.
    void Close();

private:
    OutputFile& File();

    std::unique_ptr<OutputFile> _file;
    std::optional<StreamFormat> _format;
    std::uint32_t _uiMovieFragmentHeaderSequence = 0;
};

}  // namespace MP4

namespace Utility {

/// Writes the beginning of a recording on a worker. When the picture size is not known yet or the stream cannot be
/// recorded, it tells the user and gives false.
Task<bool> StartFragmentedMP4(std::shared_ptr<MP4::FragmentedFile> stream, MP4::StreamFormat format);

}  // namespace Utility
