#pragma once

// The three records of the 44-byte header of a PCM WAV file, little-endian. They check nothing: a reader takes what the
// stream holds, and zeros where it has ended. The stream must outlive the operation.

#include <cstdint>

#include <QString>

#include "platform/Task.h"

class ByteSource;
class QIODevice;

struct RIFFChunk {
    QString sGroupID;  ///< "RIFF"
    /// The length of the file after this field.
    std::uint32_t dwFileLength = 0;
    QString sRiffType;  ///< "WAVE"

    static Task<RIFFChunk> CreateFromReaderAsync(ByteSource& stream);
    Task<> WriteData(QIODevice& stream) const;
};

struct fmtChunk {
    QString sChunkID;  ///< "fmt "
    /// 16 for PCM. The reader takes 16 bytes whatever this says.
    std::uint32_t dwChunkSize = 0;
    std::uint16_t wFormatTag = 0;
    std::uint16_t wChannels = 0;
    std::uint32_t dwSamplesPerSec = 0;
    std::uint32_t dwAvgBytesPerSec = 0;
    std::uint16_t wBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;

    static Task<fmtChunk> CreateFromReaderAsync(ByteSource& stream);
    Task<> WriteData(QIODevice& stream) const;
};

struct dataChunkHeader {
    QString sChunkID;  ///< "data"
    /// The number of sample bytes that follow.
    std::uint32_t dwChunkSize = 0;

    static Task<dataChunkHeader> CreateFromReaderAsync(ByteSource& stream);
    Task<> WriteData(QIODevice& stream) const;
};
