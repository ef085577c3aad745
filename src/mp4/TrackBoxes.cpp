/*
 * Builds and loads the boxes of a track, from its header down to the data reference. On building,
 * TrackBox::Configure hands track, format and duration down, and each level adds its children and
 * keeps plain pointers to them. On loading, Fields codes a box's own values and LoadChildren its
 * nested boxes; the data reference needs them in that order, as its entry count says how many
 * children to load. Durations arrive in the track's own time scale, and only the track header
 * converts them.
 */
#include "mp4/TrackBoxes.h"

#include "mp4/SampleTableBoxes.h"

namespace MP4 {

std::uint64_t Rescale(std::uint64_t uiDuration, std::uint32_t uiFromScale, std::uint32_t uiToScale) {
    if (uiFromScale == 0) return 0;
    // Whole units and the remainder are scaled apart, because uiDuration * uiToScale could
    // overflow for a long recording; the remainder's product is of two 32-bit values and fits in
    // 64 bits. From 48000 to 1000000, a duration of 100000 gives 2 * 1000000 plus 4000 * 1000000 /
    // 48000 = 83333, together 2083333.
    return uiDuration / uiFromScale * uiToScale + uiDuration % uiFromScale * uiToScale / uiFromScale;
}

void TrackHeaderBox::Configure(Track track, const StreamFormat& format, std::uint64_t uiDuration) {
    flags = 0x000001;  // enabled
    Stamp();
    track_ID = TrackID(track);
    // The shift moves whole pixels into the upper half of the 16.16 value: 1920 becomes
    // 0x07800000.
    width = static_cast<std::uint32_t>(format.iWidth) << 16;
    height = static_cast<std::uint32_t>(format.iHeight) << 16;
    duration = Rescale(uiDuration, format.TimeScale(track), VIDEO_TIME_SCALE);
    // 0x0100 is full volume, 1.0 in 8.8 fixed point; a video track has none.
    volume = track == Track::Audio ? 0x0100 : 0;
}

void TrackHeaderBox::Fields(FieldCoder& code) {
    TimedBox::Fields(code);
    code(track_ID, reserveed);
    Duration(code);
    code(aui_reserved, layer, alternate_group, volume, reserved2, matrix, width, height);
}

void MediaHeaderBox::Configure(std::uint32_t uiTimeScale, std::uint64_t uiDuration) {
    Stamp();
    timescale = uiTimeScale;
    duration = uiDuration;
}

void MediaHeaderBox::Fields(FieldCoder& code) {
    TimedBox::Fields(code);
    code(timescale);
    Duration(code);
    code(pad_language, pre_defined);
}

HandlerReferenceBox::HandlerReferenceBox(const QString& sHandlerType) : MP4BoxFull(TYPE), name("Media Handler") {
    SetHandlerType(sHandlerType);
}

void HandlerReferenceBox::SetHandlerType(const QString& sHandlerType) {
    handler_type =
        FourCharacterCode(sHandlerType, "The handler type must have exactly 4 character.  The current one is: ");
}

void HandlerReferenceBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code(pre_defined, handler_type, reserved);
    code.Text(name);
}

void VideoMediaHeaderBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code(graphicsmode, opcolor);
}

void SoundMediaHeaderBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code(balance, reserved);
}

void DataReferenceBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code(entry_count);
}

void DataReferenceBox::LoadChildren(BoxReader& reader) {
    // The constructor has already listed one entry. Left in place it would count towards
    // entry_count, and a box with one entry would load none.
    listDataEntryUrlBox.clear();
    while (listDataEntryUrlBox.size() < entry_count) listDataEntryUrlBox.push_back(LoadChild<DataEntryUrlBox>(reader));
}

void DataInformationBox::LoadChildren(BoxReader& reader) {
    dataReferenceBox = nullptr;
    while (reader.Remaining() > 0) dataReferenceBox = LoadChild<DataReferenceBox>(reader);
}

void MediaInformationBox::Configure(Track track, const StreamFormat& format) {
    // Just one of the two header pointers is set, and the other stays null.
    if (track == Track::Video)
        videoMediaHeaderBox = &Add<VideoMediaHeaderBox>();
    else
        soundMediaHeaderBox = &Add<SoundMediaHeaderBox>();
    dataInformationBox = &Add<DataInformationBox>();
    sampleTableBox = &Add<SampleTableBox>();
    sampleTableBox->Configure(track, format);
}

void MediaInformationBox::LoadChildren(BoxReader& reader) {
    // The members are tried in turn until one accepts the header; a box that none of them accepts
    // makes the whole load fail.
    while (const auto header = reader.NextHeader()) {
        if (!Accept(reader, *header, videoMediaHeaderBox) && !Accept(reader, *header, soundMediaHeaderBox) &&
            !Accept(reader, *header, dataInformationBox) && !Accept(reader, *header, sampleTableBox))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mp4BoxMediaInformation: " + header->sType);
    }
}

void MediaBox::Configure(Track track, const StreamFormat& format, std::uint64_t uiDuration) {
    mediaHeaderBox = &Add<MediaHeaderBox>();
    // Unlike the track header, this one takes the duration unconverted, next to the time scale it
    // counts in.
    mediaHeaderBox->Configure(format.TimeScale(track), uiDuration);
    handlerRefereceBox =
        &Add<HandlerReferenceBox>(track == Track::Video ? HandlerReferenceBox::kVideo : HandlerReferenceBox::kSound);
    mediaInformationBox = &Add<MediaInformationBox>();
    mediaInformationBox->Configure(track, format);
}

void MediaBox::LoadChildren(BoxReader& reader) {
    while (const auto header = reader.NextHeader()) {
        if (!Accept(reader, *header, mediaHeaderBox) && !Accept(reader, *header, handlerRefereceBox) &&
            !Accept(reader, *header, mediaInformationBox))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mp4BoxMedia: " + header->sType);
    }
}

void TrackBox::Configure(Track track, const StreamFormat& format, std::uint64_t uiDuration) {
    trackHeaderBox = &Add<TrackHeaderBox>();
    trackHeaderBox->Configure(track, format, uiDuration);
    mediaBox = &Add<MediaBox>();
    mediaBox->Configure(track, format, uiDuration);
}

SampleTableBox* TrackBox::SampleTable() const {
    return mediaBox && mediaBox->mediaInformationBox ? mediaBox->mediaInformationBox->sampleTableBox : nullptr;
}

void TrackBox::LoadChildren(BoxReader& reader) {
    while (const auto header = reader.NextHeader()) {
        if (!Accept(reader, *header, trackHeaderBox) && !Accept(reader, *header, mediaBox))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mp4BoxTrack: " + header->sType);
    }
}

}  // namespace MP4
