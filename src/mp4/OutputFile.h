#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QSaveFile>

#include "mp4/ByteSink.h"
#include "platform/FileSystem.h"

namespace MP4 {

/// A media file being written, front to back. Every operation blocks, and throws an `Error` of the fitting kind.
class OutputFile final : public ByteSink {
public:
    enum class Naming {
        AtOnce,         ///< The file has its path from the start; a crash leaves what was written.
        WhenCommitted,  ///< The file has no name until `Commit`, so a crash or a failure leaves nothing behind.
    };

    /// Creates the file, or empties the one that is there. Unless named at once, that one stays until `Commit`.
    explicit OutputFile(const QString& sPath, Naming naming = Naming::AtOnce);

    const QString& Path() const { return _sPath; }
    /// The length of the file once everything has been flushed.
    std::uint64_t Size() const { return _uiWritten + _buffer.size(); }

    /// Small pieces are gathered, so a failure may only show in a later call. `Flush` settles it.
    void Write(std::span<const std::uint8_t> bytes) override;
    /// Appends a stretch of another file. A hole in it stays a hole.
    void CopyFrom(int iSource, std::uint64_t uiOffset, std::uint64_t uiLength);
    /// Returns once everything is on the disk, where it outlasts a power cut.
    void Flush();
    /// Takes back everything behind `uiSize`, which must not lie beyond the last flush.
    void Truncate(std::uint64_t uiSize);
    /// Flushes, then gives a file named when committed its path, in place of any file there.
    void Commit();

private:
    void Drain();
    void Put(std::span<const std::uint8_t> bytes);
    void CopyData(int iSource, std::uint64_t uiOffset, std::uint64_t uiLength);
    [[noreturn]] void Fail(const char* sAction) const;

    QString _sPath;
    std::optional<FileDescriptor> _named;
    std::unique_ptr<QSaveFile> _unnamed;
    int _iFile;
    std::uint64_t _uiWritten = 0;
    std::vector<std::uint8_t> _buffer;
};

}  // namespace MP4
