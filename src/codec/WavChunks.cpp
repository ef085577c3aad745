#include "codec/WavChunks.h"

#include <QFileDevice>

#include "core/Streams.h"
#include "platform/Error.h"

namespace {

Task<> ReadField(ByteSource& stream, QString& field) {
    field = co_await Utility::ReadStringLittleEndianAsync(stream, 4);
}
Task<> ReadField(ByteSource& stream, std::uint32_t& field) {
    field = co_await Utility::ReadUintLittleEndianAsync(stream);
}
Task<> ReadField(ByteSource& stream, std::uint16_t& field) {
    field = co_await Utility::ReadUint16LittleEndianAsync(stream);
}

Task<> WriteField(QIODevice& stream, const QString& field) {
    return Utility::WriteStringLittleEndianAsync(field, stream);
}
Task<> WriteField(QIODevice& stream, std::uint32_t field) {
    return Utility::WriteUintLittleEndianAsync(field, stream);
}
Task<> WriteField(QIODevice& stream, std::uint16_t field) {
    return Utility::WriteUint16LittleEndianAsync(field, stream);
}

template <typename Chunk, typename... Fields>
Task<Chunk> ReadAsync(ByteSource& stream, Fields Chunk::*... fields) {
    Chunk chunk;
    (co_await ReadField(stream, chunk.*fields), ...);
    co_return chunk;
}

template <typename... Fields>
Task<> WriteAsync(QIODevice& stream, Fields... fields) {
    (co_await WriteField(stream, fields), ...);
    if (auto* file = qobject_cast<QFileDevice*>(&stream); file && !file->flush()) {
        throw Error(ErrorKind::IO, file->errorString());
    }
}

}  // namespace

Task<RIFFChunk> RIFFChunk::CreateFromReaderAsync(ByteSource& stream) {
    return ReadAsync(stream, &RIFFChunk::sGroupID, &RIFFChunk::dwFileLength, &RIFFChunk::sRiffType);
}

Task<> RIFFChunk::WriteData(QIODevice& stream) const {
    return WriteAsync(stream, sGroupID, dwFileLength, sRiffType);
}

Task<fmtChunk> fmtChunk::CreateFromReaderAsync(ByteSource& stream) {
    return ReadAsync(stream, &fmtChunk::sChunkID, &fmtChunk::dwChunkSize, &fmtChunk::wFormatTag, &fmtChunk::wChannels,
                     &fmtChunk::dwSamplesPerSec, &fmtChunk::dwAvgBytesPerSec, &fmtChunk::wBlockAlign,
                     &fmtChunk::wBitsPerSample);
}

Task<> fmtChunk::WriteData(QIODevice& stream) const {
    return WriteAsync(stream, sChunkID, dwChunkSize, wFormatTag, wChannels, dwSamplesPerSec, dwAvgBytesPerSec,
                      wBlockAlign, wBitsPerSample);
}

Task<dataChunkHeader> dataChunkHeader::CreateFromReaderAsync(ByteSource& stream) {
    return ReadAsync(stream, &dataChunkHeader::sChunkID, &dataChunkHeader::dwChunkSize);
}

Task<> dataChunkHeader::WriteData(QIODevice& stream) const {
    return WriteAsync(stream, sChunkID, dwChunkSize);
}
