/*
 * Measures, writes and reads one box and, by recursion, its children. A subclass's Fields serves
 * both directions: PopulateData runs it to fill `listData`, LoadBody to take the fields from a
 * reader. Length rebuilds `listData` on the way, and Write depends on that, so a changed field
 * reaches the file without a separate call.
 */
#include "mp4/MP4Box.h"

#include <QtEndian>

#include <cxxabi.h>
#include <cstdlib>
#include <limits>

namespace MP4 {
namespace {

constexpr std::uint64_t kHeaderLength = 8;
constexpr std::uint64_t kLargeSizeLength = 8;
constexpr std::uint64_t kSmallSizeMax = std::numeric_limits<std::uint32_t>::max();

class MemorySink final : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> more) override { AppendBytes(bytes, more); }

    Bytes bytes;
};

}  // namespace

std::uint32_t FourCharacterCode(const QString& sText, const char* sRefusal) {
    const QByteArray utf8 = sText.toUtf8();
    // Both counts are needed: two letters of two bytes each also make 4 bytes. The first character
    // ends up in the highest byte, so moov gives 0x6D6F6F76.
    if (sText.size() != 4 || utf8.size() != 4) throw Error(ErrorKind::Other, sRefusal + sText);
    return qFromBigEndian<std::uint32_t>(utf8.constData());
}

std::uint32_t MP4Box::TypeCode() const {
    if (!_type) throw Error(ErrorKind::Other, "Type has not been assigned.");
    return *_type;
}

QString MP4Box::sType() const {
    return PCLUtility::GetStringFromUintBigEndian(TypeCode());
}

void MP4Box::SetType(const QString& sType) {
    _type = FourCharacterCode(sType, "The MP4 container box type must have exactly 4 character.  The current one is: ");
}

void MP4Box::PopulateData() {
    listData.clear();
    FieldCoder code(listData);
    Fields(code);
}

std::uint64_t MP4Box::Length() {
    PopulateData();
    std::uint64_t uiLength = kHeaderLength + listData.size() + AnnouncedLength();
    for (const Bytes& run : listDataList) uiLength += run.size();
    for (const auto& child : listChildren) uiLength += child->Length();
    // The size counts its own header: 4294967287 bytes of content still fit with 8 bytes of
    // header, and one byte more needs the 64-bit size, which adds another 8.
    return uiLength > kSmallSizeMax ? uiLength + kLargeSizeLength : uiLength;
}

std::uint64_t MP4Box::HeaderLength() {
    return Length() > kSmallSizeMax ? kHeaderLength + kLargeSizeLength : kHeaderLength;
}

void MP4Box::Write(ByteSink& stream, bool bKeepSize) {
    const std::uint64_t uiLength = Length();
    if (!bKeepSize) uiSize = uiLength;

    const bool bLarge = uiSize > kSmallSizeMax;
    Bytes header;
    // A 32-bit size of 1 announces that the real size follows the type in 64 bits.
    AppendNumber(header, bLarge ? 1 : uiSize, 4);
    AppendNumber(header, TypeCode(), 4);
    if (bLarge) AppendNumber(header, uiSize, kLargeSizeLength);

    stream.Write(header);
    stream.Write(listData);
    for (const Bytes& run : listDataList) stream.Write(run);
    for (const auto& child : listChildren) child->Write(stream, bKeepSize);
}

Bytes MP4Box::ToBytes() {
    MemorySink sink;
    Write(sink);
    return std::move(sink.bytes);
}

void MP4Box::Load(BoxReader& reader) {
    const BoxHeader header = reader.ReadHeader();
    if (header.sType != sType()) ThrowWrongTypeException(header.sType);
    LoadBody(reader, header);
}

void MP4Box::LoadBody(BoxReader& reader, const BoxHeader& header) {
    BoxReader body = reader.Body(header);
    uiSize = header.uiSize;
    // Destroys the old children, so references given out by Add must not be used after a load.
    listChildren.clear();
    FieldCoder code(body);
    Fields(code);
    LoadChildren(body);
    body.Skip(body.Remaining());
}

void MP4Box::ThrowWrongTypeException(const QString& sTypeRead) const {
    // The demangled name is allocated with malloc, hence free. MP4::MovieBox appears in the
    // message as MovieBox.
    const std::unique_ptr<char, decltype(&std::free)> sClass(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, nullptr), &std::free);
    throw MalformedBox(ErrorKind::InvalidArgument,
                       "Wrong type for " + QString(sClass.get()).section("::", -1) + " to load: " + sTypeRead);
}

void MP4BoxFull::Fields(FieldCoder& code) {
    code(version);
    code.Number(flags, 3);
}

}  // namespace MP4
