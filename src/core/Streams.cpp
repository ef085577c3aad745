/*
 * Moves integers and ASCII text between byte streams and memory in a stated byte order. The number
 * readers all go through ReadNumberAsync, which fetches, pads and converts. The writers build
 * their bytes first and hand them to WriteBytesAsync, where a short write becomes an exception.
 * Asynchronous reads take a ByteSource, while ReadString and the writers work on a QIODevice.
 */
#include "core/Streams.h"

#include "core/Text.h"
#include "platform/Error.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <bit>

namespace {

[[noreturn]] void ThrowEndOfStream() {
    throw Error(ErrorKind::EndOfStream, "Attempted to read past the end of the stream.");
}

// With bFailAtEnd, only a stream without a single byte left is an error; a partly read number is
// still padded.
template <class T, std::endian Order>
Task<T> ReadNumberAsync(ByteSource& stream, bool bFailAtEnd = false) {
    const QByteArray read = co_await stream.ReadFullyAsync(sizeof(T));
    if (read.isEmpty() && bFailAtEnd) {
        ThrowEndOfStream();
    }
    // Zeros go behind the bytes that came, so the byte order decides their weight. If only 01 02
    // arrive for a 32-bit number, big endian gives 0x01020000 and little endian 0x00000201, which
    // is 513.
    const QByteArray bytes = read.leftJustified(sizeof(T), '\0');
    co_return Order == std::endian::big ? qFromBigEndian<T>(bytes.data()) : qFromLittleEndian<T>(bytes.data());
}

Task<> WriteBytesAsync(QIODevice& stream, QByteArray bytes) {
    // A failed write returns -1, which differs from every size, so this one test covers errors and
    // short writes.
    if (stream.write(bytes) != bytes.size()) {
        throw Error(ErrorKind::IO, stream.errorString());
    }
    co_return;
}

template <class T>
QByteArray LittleEndianBytes(T value) {
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

}  // namespace

Task<std::uint32_t> Utility::ReadUintBigEndianAsync(ByteSource& stream) {
    return ReadNumberAsync<std::uint32_t, std::endian::big>(stream, true);
}

Task<std::int32_t> Utility::ReadIntBigEndianAsync(ByteSource& stream) {
    return ReadNumberAsync<std::int32_t, std::endian::big>(stream);
}

Task<std::uint16_t> Utility::ReadUshortBigEndianAsync(ByteSource& stream) {
    return ReadNumberAsync<std::uint16_t, std::endian::big>(stream);
}

Task<std::int16_t> Utility::ReadShortBigEndianAsync(ByteSource& stream) {
    return ReadNumberAsync<std::int16_t, std::endian::big>(stream);
}

Task<std::uint64_t> Utility::ReadUlongBigEndianAsync(ByteSource& stream) {
    return ReadNumberAsync<std::uint64_t, std::endian::big>(stream);
}

Task<std::uint32_t> Utility::ReadUintLittleEndianAsync(ByteSource& stream) {
    return ReadNumberAsync<std::uint32_t, std::endian::little>(stream);
}

Task<std::uint16_t> Utility::ReadUint16LittleEndianAsync(ByteSource& stream) {
    return ReadNumberAsync<std::uint16_t, std::endian::little>(stream);
}

Task<QString> Utility::ReadStringLittleEndianAsync(ByteSource& stream, int iLength) {
    const QByteArray bytes = co_await stream.ReadFullyAsync(iLength);
    // Latin-1 maps each byte to one character, so padding to iLength characters equals padding to
    // iLength bytes. EncodeASCII then replaces bytes above 0x7F: for a length of 4, the bytes 41
    // E9 become 'A', '?' and two zero characters.
    const QString sText = QString::fromLatin1(QByteArrayView(bytes)).leftJustified(iLength, u'\0');
    co_return QString::fromLatin1(QByteArrayView(EncodeASCII(sText)));
}

QString Utility::ReadString(QIODevice& reader) {
    QByteArray bytes;
    // The bytes are decoded together at the end, since a UTF-8 character may span several of them.
    // The zero byte returns before the loop appends it, so a leading zero gives an empty text.
    for (char c = 0; reader.getChar(&c); bytes += c) {
        if (c == '\0') {
            return QString::fromUtf8(bytes);
        }
    }
    ThrowEndOfStream();
}

Task<> Utility::WriteUintLittleEndianAsync(std::uint32_t ui, QIODevice& stream) {
    return WriteBytesAsync(stream, LittleEndianBytes(ui));
}

Task<> Utility::WriteUint16LittleEndianAsync(std::uint16_t us, QIODevice& stream) {
    return WriteBytesAsync(stream, LittleEndianBytes(us));
}

Task<> Utility::WriteStringLittleEndianAsync(QString s, QIODevice& stream) {
    return WriteBytesAsync(stream, EncodeASCII(s));
}

Task<> Extensions::WriteAsync(QIODevice& stream, QString sOutput) {
    return WriteBytesAsync(stream, Utility::EncodeASCII(sOutput));
}
