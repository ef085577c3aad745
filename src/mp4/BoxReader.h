#pragma once

#include "platform/Error.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QIODevice;

namespace MP4 {

using Bytes = std::vector<std::uint8_t>;

/// The bytes are there, but they are not the box that belongs at this place.
class MalformedBox : public Error {
public:
    using Error::Error;
};

/// The file ends inside a box, as it does after a crash.
class EndOfStream : public Error {
public:
    EndOfStream();
};

/// The size and type that open every box.
struct BoxHeader {
    QString sType;
    std::uint64_t uiSize = 0;     ///< of the whole box, header included
    int iBoxReadingPosition = 0;  ///< bytes that the header took: 8, or 16 with a 64-bit size

    std::uint64_t BodySize() const { return uiSize - iBoxReadingPosition; }
};

/// Reads a seekable device up to the end of one box. Reading past that end raises `MalformedBox`; reading past the
/// end of the device raises `EndOfStream`. No size in the input is trusted before its bytes are known to exist.
class BoxReader {
public:
    /// A reader for the top level of a file, which no box encloses.
    explicit BoxReader(QIODevice& stream);

    std::uint64_t Position() const;
    /// Bytes up to the end of the enclosing box.
    std::uint64_t Remaining() const { return _uiEnd - Position(); }
    /// Bytes up to the end of the device.
    std::uint64_t Available() const { return _uiStreamSize - Position(); }

    void Read(std::span<std::uint8_t> target);
    Bytes Read(std::uint64_t uiCount);
    /// An unsigned number of up to eight bytes, most significant first.
    std::uint64_t ReadNumber(std::size_t uiWidth);
    void Skip(std::uint64_t uiCount);

    BoxHeader ReadHeader();
    /// The header of the next child; nothing at the end of the enclosing box.
    std::optional<BoxHeader> NextHeader();
    /// A reader for the body of the box whose header has just been read.
    BoxReader Body(const BoxHeader& header) const;
    void SkipBody(const BoxHeader& header) { Body(header).Skip(header.BodySize()); }

private:
    void Require(std::uint64_t uiCount) const;

    QIODevice* _stream;
    std::uint64_t _uiStreamSize;
    std::uint64_t _uiEnd;
};

}  // namespace MP4
