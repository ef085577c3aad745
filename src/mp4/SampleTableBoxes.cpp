/*
 * Codes the boxes that index a track's samples and describe their format. A box lists its fields
 * in file order in `Fields`, and the boxes that hold others read them in `LoadChildren`.
 * SampleTableBox sets up the description with empty tables, which can later be removed and filled
 * anew. The named pointers to children only refer to boxes that the parent's child list owns.
 */
#include "mp4/SampleTableBoxes.h"

#include "mp4/AudioSampleEntry.h"
#include "mp4/VideoSampleEntries.h"

#include <algorithm>
#include <limits>

namespace MP4 {

void TimeToSampleBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code.Table(entry_count, listTimeToSample,
               [&](TimeToSample& entry) { code(entry.sample_count, entry.sample_delta); });
}

void CompositionOffsetBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code.Table(entry_count, listCompositionOffset,
               [&](CompositionOffset& entry) { code(entry.sample_count, entry.sample_offset); });
}

void SampleSizeBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    // The count follows the list, whatever it held before. Samples of 500, 400 and 450 bytes are
    // coded as size 0, count 3 and then the three sizes; with a common size the list is left out.
    sample_count = static_cast<std::uint32_t>(listSampleSize.size());
    code(sample_size, sample_count);
    if (sample_size == 0) code.Entries(listSampleSize, sample_count, [&](std::uint32_t& uiSize) { code(uiSize); });
}

void SyncSampleBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code.Table(entry_count, listSampleNumber, [&](std::uint32_t& uiNumber) { code(uiNumber); });
}

void SampleToChunkBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code.Table(entry_count, listSampleToChunk, [&](SampleToChunk& entry) {
        code(entry.first_chunk, entry.samples_per_chunk, entry.sample_description_index);
    });
}

void ChunkOffsetBox::Fields(FieldCoder& code) {
    // The widest offset decides for the whole table: 4294967295 still fits 4 bytes, while a single
    // 4294967296 makes every entry 8 bytes long. The choice is made anew on each pass, so a table
    // follows its offsets when they are shifted.
    const bool bLarge = std::ranges::any_of(
        listChunkOffset, [](std::uint64_t uiOffset) { return uiOffset > std::numeric_limits<std::uint32_t>::max(); });
    SetType(bLarge ? kLargeType : TYPE);
    MP4BoxFull::Fields(code);
    code.Table(entry_count, listChunkOffset, [&](std::uint64_t& uiOffset) { code.Number(uiOffset, bLarge ? 8 : 4); });
}

// Both checks come before `Add`, so a refused format leaves the description without a half-made
// entry.
void SampleDescriptionBox::AddVideoDescription(const StreamFormat& format) {
    const ParameterSets& sets = format.video;
    if (sets.encoding != VideoEncoding::H264 && sets.encoding != VideoEncoding::H265)
        throw Error(ErrorKind::Unsupported, "Unhandled rtspDecoder.videoEncoding:" + ToString(sets.encoding));
    if (sets.sPS.size() < AVCConfigurationBox::kSpsLengthMin || sets.pPS.empty())
        throw Error(ErrorKind::InvalidData, "MP4 file generating stopped due to an abSPS or abPPS issue");

    const auto width = static_cast<std::uint16_t>(format.iWidth);
    const auto height = static_cast<std::uint16_t>(format.iHeight);
    if (sets.encoding == VideoEncoding::H264)
        aVCSampleEntry = &Add<AVCSampleEntry>(sets.sPS, sets.pPS, width, height);
    else
        hEVCSampleEntry = &Add<HEVCSampleEntry>(sets.vPS, sets.sPS, sets.pPS, width, height);
}

void SampleDescriptionBox::AddAudioDescrition(const QString& sCommonName, int iBitrate,
                                              const std::optional<Bytes>& audioSpecificConfig) {
    audioSampleEntryAAC = &Add<AudioSampleEntryAAC>(sCommonName, iBitrate, audioSpecificConfig);
}

void SampleDescriptionBox::Fields(FieldCoder& code) {
    MP4BoxFull::Fields(code);
    code(entry_count);
}

void SampleDescriptionBox::LoadChildren(BoxReader& reader) {
    // The loop goes by the entry count from the box's own fields, so those have to be read first.
    // The `&&` chain stops at the first entry type that takes the header, and an entry that none
    // of them takes is an error.
    while (listChildren.size() < entry_count) {
        const BoxHeader header = reader.ReadHeader();
        if (!Accept(reader, header, aVCSampleEntry) && !Accept(reader, header, hEVCSampleEntry) &&
            !Accept(reader, header, audioSampleEntryAAC))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mP4BoxEntry: " + header.sType);
    }
}

// The tables stay empty here. In a fragmented file the samples are described by the runs; for an
// ordinary file SampleLists replaces these tables with filled ones.
void SampleTableBox::Configure(Track track, const StreamFormat& format) {
    sampleDescriptionTalbe = &Add<SampleDescriptionBox>();
    if (track == Track::Video)
        sampleDescriptionTalbe->AddVideoDescription(format);
    else
        sampleDescriptionTalbe->AddAudioDescrition(format.audio.AudioEncodingCommonName, format.audio.bitrate,
                                                   format.audio.AudioSpecificConfig());
    Add<TimeToSampleBox>();
    Add<SampleToChunkBox>();
    Add<SampleSizeBox>();
    Add<ChunkOffsetBox>();
}

void SampleTableBox::RemoveTables() {
    // The description is told apart by its address, so `sampleDescriptionTalbe` must be set or it
    // goes as well. References to the removed tables are dead after this.
    std::erase_if(listChildren, [this](const auto& child) { return child.get() != sampleDescriptionTalbe; });
}

void SampleTableBox::LoadChildren(BoxReader& reader) {
    // These are the four tables that `Configure` adds. Others, such as "stss" or "ctts", are not
    // skipped and end in the error below.
    static constexpr std::array kTables{TimeToSampleBox::TYPE, SampleToChunkBox::TYPE, SampleSizeBox::TYPE,
                                        ChunkOffsetBox::TYPE};
    while (const auto header = reader.NextHeader()) {
        if (std::ranges::any_of(kTables, [&](const char* sType) { return header->sType == sType; }))
            reader.SkipBody(*header);
        else if (!Accept(reader, *header, sampleDescriptionTalbe))
            throw MalformedBox(ErrorKind::InvalidData, "Unhandled mp4Box in SampleTableBox: " + header->sType);
    }
}

}  // namespace MP4
