#include "mp4/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/Error.h"

namespace MP4 {
namespace {

constexpr std::size_t kBufferSize = std::size_t{256} * 1024;

/// Positions come from a file's own index, and one that is damaged may name a place no file can have.
off_t Offset(std::uint64_t uiPosition) {
    if (uiPosition > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        throw Error(ErrorKind::InvalidData, "A position lies beyond the largest possible file.");
    return static_cast<off_t>(uiPosition);
}

}  // namespace

OutputFile::OutputFile(const QString& sPath, Naming naming) : _sPath(sPath) {
    if (naming == Naming::AtOnce) {
        _iFile = _named.emplace(sPath, O_WRONLY | O_CREAT | O_TRUNC, 0666).Get();
        return;
    }
    // Where the file system allows, the file being written has no name at all, so not even a crash leaves it behind.
    _unnamed = std::make_unique<QSaveFile>(sPath);
    errno = 0;
    if (!_unnamed->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Error::FromErrno(errno ? errno : EIO, "Cannot create " + sPath);
    }
    _iFile = _unnamed->handle();
}

void OutputFile::Fail(const char* sAction) const {
    const int iErrno = errno;
    throw Error::FromErrno(iErrno, QString("Cannot %1 %2").arg(sAction, _sPath));
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
    if (_buffer.size() + bytes.size() > kBufferSize) Drain();
    if (bytes.size() >= kBufferSize)
        Put(bytes);
    else
        _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());
}

void OutputFile::Drain() {
    Put(_buffer);
    _buffer.clear();
}

void OutputFile::Put(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t iWritten = ::pwrite(_iFile, bytes.data(), bytes.size(), Offset(_uiWritten));
        if (iWritten < 0 && errno == EINTR) continue;
        if (iWritten < 0) Fail("write");
        _uiWritten += iWritten;
        bytes = bytes.subspan(iWritten);
    }
}

void OutputFile::CopyFrom(int iSource, std::uint64_t uiOffset, std::uint64_t uiLength) {
    Drain();
    const std::uint64_t uiStart = _uiWritten;
    const std::uint64_t uiEnd = uiOffset + uiLength;
    // A file system that cannot tell where its holes are has none.
    const auto find = [&](int iWhence, std::uint64_t uiFallback) {
        const off_t iFound = ::lseek(iSource, Offset(uiOffset), iWhence);
        return iFound < 0 ? uiFallback : std::min<std::uint64_t>(iFound, uiEnd);
    };
    while (uiOffset < uiEnd) {
        const std::uint64_t uiData = find(SEEK_DATA, uiOffset);
        _uiWritten += uiData - uiOffset;
        uiOffset = uiData;
        const std::uint64_t uiHole = find(SEEK_HOLE, uiEnd);
        const std::uint64_t uiStop = uiHole > uiOffset ? uiHole : uiEnd;
        CopyData(iSource, uiOffset, uiStop - uiOffset);
        uiOffset = uiStop;
    }
    // Lets the disk work while the next stretch is copied. Only a hint: `Flush` reports what fails.
    ::sync_file_range(_iFile, Offset(uiStart), Offset(uiLength), SYNC_FILE_RANGE_WRITE);
}

void OutputFile::CopyData(int iSource, std::uint64_t uiOffset, std::uint64_t uiLength) {
    while (uiLength > 0) {
        _buffer.resize(std::min<std::uint64_t>(uiLength, kBufferSize));
        const ssize_t iRead = ::pread(iSource, _buffer.data(), _buffer.size(), Offset(uiOffset));
        if (iRead < 0 && errno == EINTR) continue;
        if (iRead < 0) Fail("read the media data for");
        if (iRead == 0) throw Error(ErrorKind::InvalidData, "The source of " + _sPath + " has become shorter.");
        Put(std::span(_buffer).first(iRead));
        uiOffset += iRead;
        uiLength -= iRead;
    }
    _buffer.clear();
}

void OutputFile::Flush() {
    Drain();
    const bool bEndsInHole = ::lseek(_iFile, 0, SEEK_END) < Offset(_uiWritten);
    if (bEndsInHole) Truncate(_uiWritten);
    // EINVAL: this kind of file cannot be synchronised.
    if (::fdatasync(_iFile) != 0 && errno != EINVAL) Fail("write");
}

void OutputFile::Commit() {
    Flush();
    errno = 0;
    if (_unnamed && !_unnamed->commit()) throw Error::FromErrno(errno ? errno : EIO, "Cannot name " + _sPath);
}

void OutputFile::Truncate(std::uint64_t uiSize) {
    _buffer.clear();
    _uiWritten = uiSize;
    if (::ftruncate(_iFile, Offset(uiSize)) != 0) Fail("resize");
}

}  // namespace MP4
