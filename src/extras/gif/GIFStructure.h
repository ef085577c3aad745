#pragma once

// The blocks of a GIF file (GIF87a and GIF89a) without their pixels. No I/O here.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QRgb>
#include <QString>

#include "platform/Error.h"

namespace GIF {

/// The data ends inside a block's fixed fields.
class TruncatedError : public Error {
public:
    TruncatedError() : Error(ErrorKind::InvalidData, "Unable to decode this GIF file.") {}
};

/// A running index into the file. Reading past the end throws `TruncatedError`.
struct Reader {
    QByteArrayView abData;
    qsizetype iIndex = 0;

    bool AtEnd() const { return iIndex >= abData.size(); }
    QByteArrayView Bytes(qsizetype iCount);
    std::uint8_t Byte() { return Bytes(1)[0]; }
    std::uint16_t Word();
    /// Passes a chain of sub-blocks and appends their bytes to `list`, if given. A chain that is cut off is only
    /// logged.
    void ReadDataBlock(QByteArray* list = nullptr);
};

using ColorTable = std::vector<QRgb>;

struct LogicalScreenDescriptor {
    std::uint16_t usLogicalScreenWidth = 0;
    std::uint16_t usLogicalScreenHeight = 0;
    std::uint8_t byteBackgroundColorIndex = 0;
    std::uint8_t bytePixelAspectRatio = 0;
    bool bGlobalColorTableFlag = false;
    std::uint8_t byteColorResolution = 0;
    bool bSortFlag = false;
    std::uint8_t byteGCLSize = 0;  ///< The table has 2 << this entries.

    static LogicalScreenDescriptor Parse(Reader& reader);
};

struct ImageDescriptor {
    std::uint16_t usLeftPosition = 0;
    std::uint16_t usTopPosition = 0;
    std::uint16_t usWidth = 0;
    std::uint16_t usHeight = 0;
    bool bLocalColorTable = false;
    bool bInterlaceFlag = false;
    bool bSortFlag = false;
    std::uint8_t byteReserved = 0;
    std::uint16_t usLocalColorTableSize = 0;  ///< Also when there is no such table.

    static ImageDescriptor Parse(Reader& reader);
};

struct GraphicControlExtension {
    static constexpr std::uint8_t kRestoreToBackground = 2;
    static constexpr std::uint8_t kRestoreToPrevious = 3;

    std::uint8_t bReserved = 0;
    std::uint8_t byteDisposalMethod = 0;
    bool bUserInput = false;
    bool bTransparentColor = false;
    std::uint16_t usDelay = 0;       ///< In hundredths of a second; a stored 0 reads as 10.
    std::uint32_t uiDelayIndex = 0;  ///< Where the delay is in the file.
    std::uint8_t byteTransparentColorIndex = 0;

    static GraphicControlExtension Parse(Reader& reader);
};

struct PlainTextExtension {
    std::uint16_t usGridLeft, usGridTop, usGridWidth, usGirdHeight;
    std::uint8_t byteCharacterCellWidth, byteCharacterCellHeight, byteForegroundColorIndex, byteBackgroundColorIndex;
    QString sText;

    static PlainTextExtension Parse(Reader& reader);
};

struct CommentExtension {
    QString sComment;

    static CommentExtension Parse(Reader& reader);
};

struct ApplicationExtension {
    QString sApplicationIdentifier;
    std::array<std::uint8_t, 3> abApplicationAuthenticationCode;
    QByteArray listApplicationData;

    static ApplicationExtension Parse(Reader& reader);
};

/// One frame: its descriptor, and the last extension of each kind since the frame before.
struct ImageData {
    std::optional<GraphicControlExtension> graphicalControlExtension;
    std::optional<CommentExtension> commentExtension;
    std::optional<PlainTextExtension> plainTextExtention;
    std::optional<ApplicationExtension> applicationExtension;
    ImageDescriptor imageDescriptor;
    ColorTable aLocalColorTable;
    QRgb clrTransparent = 0;
    bool bHasTransparentColor = false;  ///< False also when the transparent index lies outside the frame's table.
    qsizetype iDescriptorIndex = 0;     ///< Where the descriptor is in the file.

    /// In hundredths of a second.
    std::uint16_t Delay() const { return graphicalControlExtension ? graphicalControlExtension->usDelay : 10; }
};

struct Structure {
    QString sVersion;
    LogicalScreenDescriptor logicalDescriptor;
    ColorTable aGlobalColorTable;
    std::vector<ImageData> listImageData;

    /// Reads up to the trailer, the end of the data or a byte that starts no block. Throws `TruncatedError`.
    static Structure Parse(QByteArrayView abData);

    /// Transparent white without a global table.
    QRgb clrBackgroundGlobal() const;
    const ColorTable& TableOf(const ImageData& frame) const {
        return frame.imageDescriptor.bLocalColorTable ? frame.aLocalColorTable : aGlobalColorTable;
    }
};

}  // namespace GIF
