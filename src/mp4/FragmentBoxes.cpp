#include "mp4/FragmentBoxes.h"

#include "mp4/StreamFormat.h"

#include <limits>

namespace MP4 {

TrackExtendsBox::TrackExtendsBox(std::uint32_t uiTrackID, std::uint32_t uiDefaultDuration) : MP4BoxFull(TYPE) {
    InitializeData(uiTrackID, uiDefaultDuration);
}

void TrackExtendsBox::InitializeData(std::uint32_t uiTrackID, std::uint32_t uiDefaultDuration) {
    version = 0;
    track_ID = uiTrackID;
    default_sample_description_index = 1;
    default_sample_duration = uiDefaultDuration;
    default_sample_size = 0;
    sample_depends_on = sample_is_depended_on = sample_has_redundancy = 0;
    sample_is_difference_sample = true;
    sample_degradation_priority = 0;
}

void TrackExtendsBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    if (code.AtEnd()) return;
    code(track_ID, default_sample_description_index, default_sample_duration, default_sample_size);
    if (code.IsReading()) InitializeData(track_ID, default_sample_duration);
    std::uint16_t uiDependencies = (sample_depends_on & 3) << 8 | (sample_is_depended_on & 3) << 6 |
                                   (sample_has_redundancy & 3) << 4 | (sample_padding_value & 7) << 1 |
                                   (sample_is_difference_sample ? 1 : 0);
    code(uiDependencies, sample_degradation_priority);
}

MovieExtendsBox::MovieExtendsBox(bool bHasAudio) : MP4Box(TYPE) {
    listTrackExtendsBox.push_back(&Add<TrackExtendsBox>(TrackID(Track::Video), 33));
    if (bHasAudio) listTrackExtendsBox.push_back(&Add<TrackExtendsBox>(TrackID(Track::Audio), 1024));
}

void MovieExtendsBox::LoadChildren(BoxReader& reader) {
    listTrackExtendsBox.clear();
    while (reader.Remaining() > 0) listTrackExtendsBox.push_back(LoadChild<TrackExtendsBox>(reader));
}

void MovieFragmentHeaderBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    if (!code.AtEnd()) code(sequence_number);
}

void TrackFragmentHeaderBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code(track_ID);
    code.If(flags & kBaseDataOffset, base_data_offset);
    code.If(flags & kSampleDescriptionIndex, sample_description_index);
    code.If(flags & kDefaultSampleDuration, default_sample_duration);
    code.If(flags & kDefaultSampleSize, default_sample_size);
    code.If(flags & kDefaultSampleFlags, default_sample_flags);
}

bool TrackFragmentRunBox::IsSyncSample(std::size_t uiIndex) const {
    if (flags & kSampleFlags) return (listSampleRun[uiIndex].sample_flags & SampleRun::kNonSyncBit) == 0;
    return uiIndex == 0 && (flags & kFirstSampleFlags) && (first_sample_flags & SampleRun::kNonSyncBit) == 0;
}

void TrackFragmentRunBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code(sample_count);
    code.If(flags & kDataOffset, data_offset);
    code.If(flags & kFirstSampleFlags, first_sample_flags);

    // Entries without fields take no bytes, so nothing but the count would end the list.
    constexpr auto kEntryFields = kSampleDuration | kSampleSize | kSampleFlags | kSampleCompositionTimeOffset;
    if (code.IsReading() && sample_count > 0 && (flags & kEntryFields) == 0)
        throw MalformedBox(ErrorKind::InvalidData, "A track run says nothing about its samples.");

    code.Entries(listSampleRun, sample_count, [&](SampleRun& sample) {
        code.If(flags & kSampleDuration, sample.sample_duration);
        code.If(flags & kSampleSize, sample.sample_size);
        code.If(flags & kSampleFlags, sample.sample_flags);
        code.If(flags & kSampleCompositionTimeOffset, sample.sample_composition_time_offset);
    });
}

void TrackFragmentBox::LoadChildren(BoxReader& reader) {
    listTrackFragmentRunBox.clear();
    while (const auto header = reader.NextHeader()) {
        if (TrackFragmentRunBox* run = nullptr; Accept(reader, *header, run))
            listTrackFragmentRunBox.push_back(run);
        else if (!Accept(reader, *header, trackFragmentHeaderBox))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mp4Box in TrackFragmentBox: " + header->sType);
    }
}

std::int64_t MovieFragmentBox::GetDuration(const TrackFragmentBox* trackFragment) {
    if (!trackFragment) return 0;
    std::int64_t lDuration = 0;
    for (const TrackFragmentRunBox* run : trackFragment->listTrackFragmentRunBox) {
        for (const auto& sample : run->listSampleRun) lDuration += sample.sample_duration;
    }
    return lDuration;
}

void MovieFragmentBox::LoadChildren(BoxReader& reader) {
    while (const auto header = reader.NextHeader()) {
        if (Accept(reader, *header, movieFragmentHeaderBox)) continue;
        TrackFragmentBox* trackFragment = nullptr;
        if (!Accept(reader, *header, trackFragment))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mp4Box in MovieFragmentBox: " + header->sType);

        trackFragment->bVideo = trackFragment->GetTrackID() == TrackID(Track::Video);
        if (trackFragment->bVideo)
            trackFragmentBoxVideo = trackFragment;
        else if (trackFragment->GetTrackID() == TrackID(Track::Audio))
            trackFragmentBoxAudio = trackFragment;
        else
            throw MalformedBox(ErrorKind::Other, "Unhandled track ID.");
    }
}

void MediaDataBox::skipBody(BoxReader& reader, const BoxHeader& header) {
    reader.SkipBody(header);
    uiSize = header.uiSize;
    iMediaDataSize = header.BodySize();
}

void MediaDataBox::Fields(FieldCoder& code) {
    if (code.IsReading() && uiSize > std::numeric_limits<std::int32_t>::max())
        throw MalformedBox(ErrorKind::InvalidData, "The media data is too large to be held in memory.");
    code.Rest(listMediaData);
}

std::uint64_t MediaDataBox::AnnouncedLength() const {
    if (iMediaDataSize > 0 && !listMediaData.empty())
        throw Error(ErrorKind::Other, QString("IMPOSSIBLE: iMediaDataSize: %1, listMediaData.size(): %2")
                                          .arg(iMediaDataSize)
                                          .arg(listMediaData.size()));
    return iMediaDataSize;
}

}  // namespace MP4
