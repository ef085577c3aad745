/*
 * Walks a GIF's bytes with one running index and gathers its screen, colour tables and frames into
 * a `Structure`. Each `Parse` takes its fields in file order from the shared `Reader`, so the
 * order of the reads is the format itself. Extensions collect in a pending frame until an image
 * descriptor completes it. Data cut off in fixed fields throws, while a cut-off chain of
 * sub-blocks keeps what there was. Pixels are skipped, with only the descriptor's position noted
 * for decoding later.
 */
#include "extras/gif/GIFStructure.h"

#include "core/Reports.h"

namespace GIF {
namespace {

constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kTrailer = 0x3B;

/// The fixed fields are read whatever the size says, so a wrong one is only made known.
void CheckBlockSize(Reader& reader, int iExpected, const char* report) {
    if (const int iSize = reader.Byte(); iSize != iExpected)
        Utility::LogMessageJsonAsync(report + QString::number(iSize));
}

QByteArray DataBlock(Reader& reader) {
    QByteArray bytes;
    reader.ReadDataBlock(&bytes);
    return bytes;
}

ColorTable ReadColorTable(Reader& reader, int iEntries) {
    ColorTable table(iEntries);
    for (auto& colour : table) {
        const auto rgb = reader.Bytes(3);
        // The view yields plain chars, which may be negative; `qRgb` masks each to eight bits, so
        // 0xFF still counts as 255. The alpha is always opaque.
        colour = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    return table;
}

// The introducer has been read already. A second extension of the same kind replaces the first,
// and an unknown label is passed over as a chain of sub-blocks.
void ReadExtension(Reader& reader, ImageData& frame) {
    switch (reader.Byte()) {
        case 0xF9: frame.graphicalControlExtension = GraphicControlExtension::Parse(reader); break;
        case 0x01: frame.plainTextExtention = PlainTextExtension::Parse(reader); break;
        case 0xFF: frame.applicationExtension = ApplicationExtension::Parse(reader); break;
        case 0xFE: frame.commentExtension = CommentExtension::Parse(reader); break;
        default: reader.ReadDataBlock();
    }
}

void ReadImage(Reader& reader, const Structure& structure, ImageData& frame) {
    // The separator is already behind, so this is the place of the left position: with the
    // separator at 781, it is 782.
    frame.iDescriptorIndex = reader.iIndex;
    frame.imageDescriptor = ImageDescriptor::Parse(reader);
    if (frame.imageDescriptor.bLocalColorTable) {
        frame.aLocalColorTable = ReadColorTable(reader, frame.imageDescriptor.usLocalColorTableSize);
    }

    const auto& control = frame.graphicalControlExtension;
    const auto& table = structure.TableOf(frame);
    // Needs the descriptor and local table read above. With a table of 4 colours, index 4 means no
    // transparency, and without a table none is possible; this also guards the lookup below.
    frame.bHasTransparentColor =
        control && control->bTransparentColor && control->byteTransparentColorIndex < table.size();
    if (frame.bHasTransparentColor) frame.clrTransparent = table[control->byteTransparentColorIndex];

    // Not checked against the end: if it steps past, the read below fails and is logged, and
    // `AtEnd` still holds.
    ++reader.iIndex;  // the LZW code size
    reader.ReadDataBlock();
}

}  // namespace

QByteArrayView Reader::Bytes(qsizetype iCount) {
    // Subtracting avoids an overflow of the sum. With 10 bytes and the index at 8, asking for 3
    // throws and leaves the index at 8.
    if (iCount > abData.size() - iIndex) throw TruncatedError();
    return abData.sliced(std::exchange(iIndex, iIndex + iCount), iCount);
}

std::uint16_t Reader::Word() {
    // Read in a statement of its own, because the operands of `|` have no fixed order. The low
    // byte comes first: 0x2C, 0x01 is 300.
    const std::uint8_t byteLow = Byte();
    return byteLow | Byte() << 8;
}

void Reader::ReadDataBlock(QByteArray* list) {
    try {
        while (const qsizetype iCount = Byte()) {
            // A length of 200 with 50 bytes left appends those 50; the next length byte then
            // throws, which ends the chain.
            const auto bytes = Bytes(std::min(iCount, abData.size() - iIndex));
            if (list) list->append(bytes);
        }
    } catch (const TruncatedError& ex) {
        PCLUtility::AddLogEx(ex);
    }
}

LogicalScreenDescriptor LogicalScreenDescriptor::Parse(Reader& reader) {
    // Braces evaluate from left to right, which function arguments need not do, so the width is
    // read before the height.
    LogicalScreenDescriptor screen{reader.Word(), reader.Word()};
    // For example 0xF7: a global table, colour resolution 7, not sorted, and size 7, hence 2 << 7
    // = 256 entries.
    const auto bytePacked = reader.Byte();
    screen.bGlobalColorTableFlag = bytePacked & 0x80;
    screen.byteColorResolution = bytePacked >> 4 & 7;
    screen.bSortFlag = bytePacked & 8;
    screen.byteGCLSize = bytePacked & 7;
    screen.byteBackgroundColorIndex = reader.Byte();
    screen.bytePixelAspectRatio = reader.Byte();
    return screen;
}

ImageDescriptor ImageDescriptor::Parse(Reader& reader) {
    ImageDescriptor image{reader.Word(), reader.Word(), reader.Word(), reader.Word()};
    const auto bytePacked = reader.Byte();
    image.bLocalColorTable = bytePacked & 0x80;
    image.bInterlaceFlag = bytePacked & 0x40;
    image.bSortFlag = bytePacked & 0x20;
    image.byteReserved = bytePacked >> 3 & 3;
    image.usLocalColorTableSize = 2 << (bytePacked & 7);
    return image;
}

GraphicControlExtension GraphicControlExtension::Parse(Reader& reader) {
    CheckBlockSize(reader, 4, "GCE block size is not 4 :");
    GraphicControlExtension control;
    // For example 0x09: disposal method 2 and a transparent colour.
    const auto bytePacked = reader.Byte();
    control.bReserved = bytePacked >> 5;
    control.byteDisposalMethod = bytePacked >> 2 & 7;
    control.bUserInput = bytePacked & 2;
    control.bTransparentColor = bytePacked & 1;
    // Taken before the read, so it points at the stored delay.
    control.uiDelayIndex = reader.iIndex;
    control.usDelay = reader.Word();
    if (control.usDelay == 0) control.usDelay = 10;
    control.byteTransparentColorIndex = reader.Byte();
    // Left unread, its zero would be taken for an unknown starter and end the parsing.
    reader.Byte();  // the terminator
    return control;
}

PlainTextExtension PlainTextExtension::Parse(Reader& reader) {
    Utility::LogMessageJsonAsync("PlainTextExtension");  // to learn whether such files exist
    CheckBlockSize(reader, 12, "Block Size of lain Text Extension is not equal to 12.");
    return {reader.Word(), reader.Word(), reader.Word(),
            reader.Word(), reader.Byte(), reader.Byte(),
            reader.Byte(), reader.Byte(), QString::fromUtf8(DataBlock(reader))};
}

CommentExtension CommentExtension::Parse(Reader& reader) {
    return {QString::fromUtf8(DataBlock(reader))};
}

ApplicationExtension ApplicationExtension::Parse(Reader& reader) {
    CheckBlockSize(reader, 11, "Application extension block size is not 11: ");
    return {QString::fromUtf8(reader.Bytes(8)), {reader.Byte(), reader.Byte(), reader.Byte()}, DataBlock(reader)};
}

Structure Structure::Parse(QByteArrayView abData) {
    // Starts behind the three letters of the signature, which the caller has checked.
    Reader reader{abData, 3};
    Structure structure{"GIF Version: " + QString::fromLatin1(reader.Bytes(3)), LogicalScreenDescriptor::Parse(reader)};
    if (structure.logicalDescriptor.bGlobalColorTableFlag) {
        structure.aGlobalColorTable = ReadColorTable(reader, 2 << structure.logicalDescriptor.byteGCLSize);
    }

    for (ImageData frame; !reader.AtEnd();) {
        const auto byteStarter = reader.Byte();
        if (byteStarter == kExtensionIntroducer) {
            ReadExtension(reader, frame);
        } else if (byteStarter == kImageSeparator) {
            ReadImage(reader, structure, frame);
            // Hands the frame over and leaves an empty one, so extensions apply to one image only.
            // Those after the last image are dropped.
            structure.listImageData.push_back(std::exchange(frame, {}));
        } else {
            if (byteStarter != kTrailer)
                PCLUtility::AddLog("Unknown starter of a block: " + QString::number(byteStarter));
            break;
        }
    }
    return structure;
}

QRgb Structure::clrBackgroundGlobal() const {
    if (aGlobalColorTable.empty()) return qRgba(255, 255, 255, 0);
    // An index beyond the table falls back to the last entry: 9 in a table of 4 gives entry 3.
    return aGlobalColorTable[std::min<std::size_t>(logicalDescriptor.byteBackgroundColorIndex,
                                                   aGlobalColorTable.size() - 1)];
}

}  // namespace GIF
