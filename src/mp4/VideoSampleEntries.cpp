/*
 * Codes the sample entries that describe H.264 and H.265 video. VisualSampleEntry holds the shared
 * fields and guards the compressor name, whose first byte gives its length. The two entries
 * derived from it add a configuration child, which is built from parameter sets for a new track or
 * accepted from the reader on loading.
 */
#include "mp4/VideoSampleEntries.h"

#include <algorithm>

namespace MP4 {

VisualSampleEntry::VisualSampleEntry(const QString& sType, std::uint16_t uiWidth, std::uint16_t uiHeight)
    : SampleEntry(sType), width(uiWidth), height(uiHeight) {
    // Counts from 1, and so names the first entry of the data reference box.
    data_reference_index = 1;
    SetCompressorName("AVC Coding");  // for H.265 too
}

QString VisualSampleEntry::compressorname() const {
    const std::size_t uiLength = _compressorname.front();
    // The field has 32 bytes including the length byte, so a name has at most 31; a larger length
    // would reach past the array.
    if (uiLength >= _compressorname.size())
        throw Error(ErrorKind::InvalidArgument, "The compressorname is longer than its field.");
    return QString::fromUtf8(ToByteArray(std::span(_compressorname).subspan(1, uiLength)));
}

void VisualSampleEntry::SetCompressorName(const QString& sName) {
    if (sName.size() >= 31)
        throw Error(ErrorKind::Other,
                    "The compressorname must have less than 31 characters.  The current one is: " + sName);
    const QByteArray utf8 = sName.toUtf8();
    // Characters and bytes differ in UTF-8: 20 letters of two bytes each pass the check above, but
    // their 40 bytes do not fit.
    if (utf8.size() >= std::ssize(_compressorname))
        throw Error(ErrorKind::InvalidArgument, "The compressorname is longer than its field: " + sName);
    _compressorname.front() = static_cast<std::uint8_t>(utf8.size());
    std::ranges::copy(AsBytes(utf8), _compressorname.begin() + 1);
}

void VisualSampleEntry::Fields(FieldCoder& code) {
    SampleEntry::Fields(code);
    code(pre_defined1);
    code.Reserved(2);
    code(pre_defined_array, width, height, horizresolution, vertresolution);
    code.Reserved(4);
    code(frame_count, _compressorname, depth, pre_defined2);
}

AVCSampleEntry::AVCSampleEntry(const Bytes& sps, const Bytes& pps, std::uint16_t uiWidth, std::uint16_t uiHeight)
    : VisualSampleEntry(TYPE, uiWidth, uiHeight), config(&Add<AVCConfigurationBox>(sps, pps)) {}

void AVCSampleEntry::LoadChildren(BoxReader& reader) {
    while (const auto header = reader.NextHeader()) {
        if (!Accept(reader, *header, config))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mP4Box in AVCSampleEntry.");
    }
}

HEVCSampleEntry::HEVCSampleEntry(const Bytes& vps, const Bytes& sps, const Bytes& pps, std::uint16_t uiWidth,
                                 std::uint16_t uiHeight)
    : VisualSampleEntry(TYPE, uiWidth, uiHeight), config(&Add<HEVCConfigurationBox>(vps, sps, pps)) {}

void HEVCSampleEntry::LoadChildren(BoxReader& reader) {
    // Without a configuration child the loop ends normally, and config keeps the null of the
    // default constructor.
    while (const auto header = reader.NextHeader()) {
        if (!Accept(reader, *header, config))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mP4Box in HEVCSampleEntry.");
    }
}

MP4BOX_MPEG4ExtensionDescriptorsBox::MP4BOX_MPEG4ExtensionDescriptorsBox() : MP4Box(TYPE) {
    throw Error(ErrorKind::Unsupported, "MPEG-4 extension descriptors are not supported.");
}

}  // namespace MP4
