/*
 * Codes the file type box and the movie header, and sorts the children of a movie box into typed
 * pointers while reading. The children stay owned by `listChildren`, so a pointer must be cleared
 * when its box is erased. Child boxes of an unknown type are logged and skipped, so they are
 * missing when the movie is written again.
 */
#include "mp4/MovieBoxes.h"

#include "core/Log.h"
#include "mp4/FragmentBoxes.h"
#include "mp4/TrackBoxes.h"

namespace MP4 {

FileTypeBox::FileTypeBox() : MP4Box(TYPE) {
    SetMajorBrand("mp42");
}

void FileTypeBox::SetMajorBrand(const QString& sBrand) {
    _major_brand = FourCharacterCode(
        sBrand, "The MP4 FileTypeBox's major brand must have exactly 4 character.  The current one is: ");
}

void FileTypeBox::Fields(FieldCoder& code) {
    code(_major_brand, minor_version);
    if (code.IsReading()) {
        compatible_brands.clear();
        // The brands fill the rest of the box, so its end is the only count: a body of 16 bytes
        // holds the major brand, the minor version and two brands.
        for (std::uint32_t uiBrand = 0; !code.AtEnd();
             compatible_brands << PCLUtility::GetStringFromUintBigEndian(uiBrand))
            code(uiBrand);
        return;
    }
    for (const QString& sBrand : std::as_const(compatible_brands)) {
        std::uint32_t uiBrand = FourCharacterCode(
            sBrand, "A compatible brand does not have exactly 4 characters.  The wrong compatible brand is ");
        code(uiBrand);
    }
}

MovieHeader::MovieHeader(std::uint32_t uiTimeScale, std::uint64_t uiDuration) : TimedBox(TYPE), timescale(uiTimeScale) {
    Stamp();
    duration = uiDuration;
}

void MovieHeader::Fields(FieldCoder& code) {
    TimedBox::Fields(code);
    code(timescale);
    Duration(code);
    code(rate, volume, reserved, ai_reserved, matrix, pre_defined, next_track_ID);
}

void MovieBox::RemoveMovieExtendsBoxes() {
    movieExtendsBox = nullptr;
    std::erase_if(listChildren, [](const auto& child) { return child->sType() == MovieExtendsBox::TYPE; });
}

void MovieBox::LoadChildren(BoxReader& reader) {
    while (const auto header = reader.NextHeader()) {
        // Accept reads nothing when the type differs, so one header can be tried against several
        // types.
        if (TrackBox* track = nullptr; Accept(reader, *header, track)) {
            Classify(*track);
        } else if (!Accept(reader, *header, movieHeader) && !Accept(reader, *header, movieExtendsBox)) {
            PCLUtility::AddLog("Unhandled box: " + header->sType);
            reader.SkipBody(*header);
        }
    }
}

void MovieBox::Classify(TrackBox& track) {
    const HandlerReferenceBox* handler = track.mediaBox ? track.mediaBox->handlerRefereceBox : nullptr;
    const QString sHandlerType = handler ? handler->sHandlerType() : QString();
    // A later track of the same kind takes over the pointer, while the earlier one stays in
    // `listChildren`. A track without a handler has an empty type and is refused.
    if (sHandlerType == HandlerReferenceBox::kVideo)
        trackBoxVideo = &track;
    else if (sHandlerType == HandlerReferenceBox::kSound)
        trackBoxAudio = &track;
    else
        throw MalformedBox(ErrorKind::InvalidData, "Unhandled trackBox.mediaBox.handlerRefereceBox.sHandlerType.");
}

}  // namespace MP4
