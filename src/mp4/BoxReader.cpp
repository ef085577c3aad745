#include "mp4/BoxReader.h"

#include <QIODevice>

#include <array>
#include <limits>

namespace MP4 {

EndOfStream::EndOfStream() : Error(ErrorKind::EndOfStream, "The file ends inside a box.") {}

BoxReader::BoxReader(QIODevice& stream)
    : _stream(&stream), _uiStreamSize(stream.size()), _uiEnd(std::numeric_limits<std::int64_t>::max()) {}

std::uint64_t BoxReader::Position() const {
    return _stream->pos();
}

void BoxReader::Require(std::uint64_t uiCount) const {
    if (uiCount > Remaining()) throw MalformedBox(ErrorKind::InvalidData, "A field lies beyond the end of its box.");
    if (uiCount > Available()) throw EndOfStream();
}

void BoxReader::Read(std::span<std::uint8_t> target) {
    Require(target.size());
    if (!target.empty() &&
        _stream->read(reinterpret_cast<char*>(target.data()), std::ssize(target)) != std::ssize(target))
        throw Error(ErrorKind::IO, "Reading a box failed: " + _stream->errorString());
}

Bytes BoxReader::Read(std::uint64_t uiCount) {
    Require(uiCount);
    Bytes bytes(uiCount);
    Read(std::span(bytes));
    return bytes;
}

std::uint64_t BoxReader::ReadNumber(std::size_t uiWidth) {
    std::array<std::uint8_t, sizeof(std::uint64_t)> bytes{};
    Read(std::span(bytes).last(uiWidth));
    std::uint64_t uiValue = 0;
    for (const std::uint8_t byte : bytes) uiValue = uiValue << 8 | byte;
    return uiValue;
}

void BoxReader::Skip(std::uint64_t uiCount) {
    Require(uiCount);
    if (uiCount > 0 && !_stream->seek(_stream->pos() + static_cast<qint64>(uiCount)))
        throw Error(ErrorKind::IO, "Skipping a box failed: " + _stream->errorString());
}

BoxHeader BoxReader::ReadHeader() {
    BoxHeader header{.uiSize = ReadNumber(4), .iBoxReadingPosition = 8};
    std::array<std::uint8_t, 4> abType{};
    Read(abType);
    header.sType = QString::fromUtf8(reinterpret_cast<const char*>(abType.data()), abType.size());
    if (header.uiSize == 1) {
        header.uiSize = ReadNumber(8);
        header.iBoxReadingPosition = 16;
    }
    return header;
}

std::optional<BoxHeader> BoxReader::NextHeader() {
    return Remaining() > 0 ? std::optional(ReadHeader()) : std::nullopt;
}

BoxReader BoxReader::Body(const BoxHeader& header) const {
    // This also refuses size 0, "up to the end of the file", which a zero-filled stretch of a damaged file looks like.
    if (header.uiSize < static_cast<std::uint64_t>(header.iBoxReadingPosition) || header.BodySize() > Remaining())
        throw MalformedBox(ErrorKind::InvalidData,
                           QString("Impossible size of box %1: %2").arg(header.sType, QString::number(header.uiSize)));
    BoxReader body = *this;
    body._uiEnd = Position() + header.BodySize();
    return body;
}

}  // namespace MP4
