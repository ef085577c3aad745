/*
 * Decodes single GIF frames through giflib and composes them into the full picture of an
 * animation. DecodeFrame keeps no state: it finds the frame by its recorded position and returns
 * pixels in which alpha 0 marks transparency. Canvas carries state from frame to frame, so frames
 * have to be drawn in playing order. DrawFrame first undoes the preceding frame as that one's
 * disposal method demands, then remembers what its own undoing will need, and only then paints.
 */
#include "extras/gif/GIFCanvas.h"

#include <cstring>

#include <gif_lib.h>

#include "core/Log.h"

namespace GIF {
namespace {

// At four bytes a pixel this limits a picture to 256 MiB.
constexpr std::int64_t kMostPixels = std::int64_t{64} * 1024 * 1024;

int ReadForGiflib(GifFileType* file, GifByteType* buffer, int iWanted) {
    // giflib hands back the pointer given to DGifOpen. At the end of the data fewer bytes than
    // wanted are returned, which giflib treats as a read error.
    auto& reader = *static_cast<Reader*>(file->UserData);
    const auto bytes = reader.Bytes(std::min<qsizetype>(iWanted, reader.abData.size() - reader.iIndex));
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

/// The rows of a picture in the order in which the file has them.
std::vector<int> RowOrder(const ImageDescriptor& image) {
    using Passes = std::vector<std::pair<int, int>>;  // first row and step
    std::vector<int> rows;
    // Ten interlaced rows come as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    for (const auto& [iFirst, iStep] : image.bInterlaceFlag ? Passes{{0, 8}, {4, 8}, {2, 4}, {1, 2}} : Passes{{0, 1}}) {
        for (int y = iFirst; y < image.usHeight; y += iStep) rows.push_back(y);
    }
    return rows;
}

QImage NewImage(int iWidth, int iHeight) {
    if (std::int64_t{iWidth} * iHeight > kMostPixels) {
        throw Error(ErrorKind::Unsupported, QString("A picture of %1 x %2 is too large.").arg(iWidth).arg(iHeight));
    }
    QImage image(iWidth, iHeight, QImage::Format_ARGB32);
    // An empty size also yields a null image, which is let through; only with both sides positive
    // does it mean that memory ran out.
    if (image.isNull() && iWidth > 0 && iHeight > 0) throw std::bad_alloc();
    return image;
}

template <typename Visit>
void ForEachPixel(QImage& image, QRect area, Visit visit) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) visit(row[x], QPoint(x, y) - area.topLeft());
    }
}

}  // namespace

QImage DecodeFrame(QByteArrayView abData, const Structure& structure, const ImageData& frame) {
    const auto& image = frame.imageDescriptor;
    auto pixels = NewImage(image.usWidth, image.usHeight);
    if (pixels.isNull()) return pixels;

    Reader reader{abData};
    int iError = 0;
    const auto close = [](GifFileType* open) { DGifCloseFile(open, nullptr); };
    const std::unique_ptr<GifFileType, decltype(close)> file(DGifOpen(&reader, ReadForGiflib, &iError), close);
    const auto check = [&](bool bGood) {
        if (!bGood) throw Error(ErrorKind::InvalidData, GifErrorString(file ? file->Error : iError));
    };
    check(file != nullptr);
    // Opening has read the header from the start of the data; the jump must land just past the
    // image separator, where giflib expects the frame's left position.
    reader.iIndex = frame.iDescriptorIndex;  // giflib is only asked for the pixels, so frames come in any order
    check(DGifGetImageHeader(file.get()) == GIF_OK);

    // Transparency goes by index: an opaque entry may have the same colour.
    auto table = structure.TableOf(frame);
    // An index is a byte, so 256 entries cover every value the pixel data can hold; those beyond
    // the colour table become black.
    table.resize(256, qRgb(0, 0, 0));
    if (frame.bHasTransparentColor && frame.graphicalControlExtension)
        table[frame.graphicalControlExtension->byteTransparentColorIndex] = 0;

    std::vector<GifPixelType> indices(image.usWidth);
    for (const int y : RowOrder(image)) {
        check(DGifGetLine(file.get(), indices.data(), image.usWidth) == GIF_OK);
        std::ranges::transform(indices, reinterpret_cast<QRgb*>(pixels.scanLine(y)), [&](auto i) { return table[i]; });
    }
    return pixels;
}

Canvas::Canvas(const Structure& structure)
    : _image(NewImage(structure.logicalDescriptor.usLogicalScreenWidth,
                      structure.logicalDescriptor.usLogicalScreenHeight)),
      _clrBackground(structure.clrBackgroundGlobal()) {
    _image.fill(_clrBackground);
}

void Canvas::DrawFrame(const QImage& pixels, const ImageData& frame) {
    // This has to come first, while the disposal method, area and saved pixels still belong to the
    // preceding frame.
    Dispose();

    const QRect area({frame.imageDescriptor.usLeftPosition, frame.imageDescriptor.usTopPosition}, pixels.size());
    _restoreArea = area & _image.rect();
    if (!area.isEmpty() && _restoreArea != area) {
        PCLUtility::AddLog(QString("Frame is larger than the image in DrawFrame().  "
                                   "usLogicalScreenWidth x usLogicalScreenHeight: %1x%2,  "
                                   "usWidth: %3, usLeftPosition: %4, usHeight: %5, usTopPosition: %6")
                               .arg(_image.width())
                               .arg(_image.height())
                               .arg(area.width())
                               .arg(area.x())
                               .arg(area.height())
                               .arg(area.y()));
    }
    _byteDisposalMethod = frame.graphicalControlExtension ? frame.graphicalControlExtension->byteDisposalMethod : 0;
    // The copy is taken after clipping and before painting, and only for the method that needs it;
    // its pixel positions count from the corner of the area.
    _previous =
        _byteDisposalMethod == GraphicControlExtension::kRestoreToPrevious ? _image.copy(_restoreArea) : QImage();

    ForEachPixel(_image, _restoreArea, [&](QRgb& target, QPoint position) {
        if (const auto colour = pixels.pixel(position); qAlpha(colour) != 0) target = colour;
    });
}

void Canvas::Dispose() {
    // Any other method leaves the frame in place for the next one to draw over.
    if (_byteDisposalMethod == GraphicControlExtension::kRestoreToBackground) {
        ForEachPixel(_image, _restoreArea, [&](QRgb& target, QPoint) { target = _clrBackground; });
    } else if (_byteDisposalMethod == GraphicControlExtension::kRestoreToPrevious) {
        ForEachPixel(_image, _restoreArea, [&](QRgb& target, QPoint position) { target = _previous.pixel(position); });
    }
}

}  // namespace GIF
