#pragma once

#include "platform/ByteSource.h"
#include "platform/Task.h"

#include <QString>

#include <cstdint>

class QIODevice;

/// Values on byte streams. The stream must outlive the operation. A reader waits until it has all its bytes; those
/// that are missing at the end of the stream count as zero.
namespace Utility {

/// The only reader that throws `ErrorKind::EndOfStream` when the stream has no byte left.
Task<std::uint32_t> ReadUintBigEndianAsync(ByteSource& stream);
Task<std::int32_t> ReadIntBigEndianAsync(ByteSource& stream);
Task<std::uint16_t> ReadUshortBigEndianAsync(ByteSource& stream);
Task<std::int16_t> ReadShortBigEndianAsync(ByteSource& stream);
Task<std::uint64_t> ReadUlongBigEndianAsync(ByteSource& stream);
Task<std::uint32_t> ReadUintLittleEndianAsync(ByteSource& stream);
Task<std::uint16_t> ReadUint16LittleEndianAsync(ByteSource& stream);
/// `iLength` bytes as ASCII text.
Task<QString> ReadStringLittleEndianAsync(ByteSource& stream, int iLength);

/// UTF-8 text up to a zero byte, which is consumed. Throws `ErrorKind::EndOfStream` when none comes.
QString ReadString(QIODevice& reader);

/// The writers throw when the stream does not take every byte.
Task<> WriteUintLittleEndianAsync(std::uint32_t ui, QIODevice& stream);
Task<> WriteUint16LittleEndianAsync(std::uint16_t us, QIODevice& stream);
/// The text as ASCII, without a terminator or a length.
Task<> WriteStringLittleEndianAsync(QString s, QIODevice& stream);

}  // namespace Utility

namespace Extensions {

/// Hands the text, as ASCII, to a socket or another stream. Throws when that does not take all of it.
Task<> WriteAsync(QIODevice& stream, QString sOutput);

}  // namespace Extensions
