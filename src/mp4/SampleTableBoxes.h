#pragma once

#include "mp4/MP4Box.h"
#include "mp4/StreamFormat.h"

namespace MP4 {

class AudioSampleEntryAAC;
class AVCSampleEntry;
class HEVCSampleEntry;

/// A run of samples of one duration.
struct TimeToSample {
    std::uint32_t sample_count = 0;
    std::uint32_t sample_delta = 0;

    bool operator==(const TimeToSample&) const = default;
};

/// A run of samples that are all shown equally long after their decoding time.
struct CompositionOffset {
    std::uint32_t sample_count = 0;
    std::int32_t sample_offset = 0;
};

/// The number of samples in each chunk from `first_chunk` on.
struct SampleToChunk {
    std::uint32_t first_chunk = 0;
    std::uint32_t samples_per_chunk = 0;
    std::uint32_t sample_description_index = 1;

    bool operator==(const SampleToChunk&) const = default;
};

/// The durations of a track's samples.
class TimeToSampleBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "stts";

    TimeToSampleBox() : MP4BoxFull(TYPE) {}

    std::uint32_t entry_count = 0;
    std::vector<TimeToSample> listTimeToSample;

private:
    void Fields(FieldCoder& code) override;
};

/// The order in which pictures are shown, for video whose pictures are decoded in another.
class CompositionOffsetBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "ctts";

    CompositionOffsetBox() : MP4BoxFull(TYPE) { version = 1; }  // signed offsets

    std::uint32_t entry_count = 0;
    std::vector<CompositionOffset> listCompositionOffset;

private:
    void Fields(FieldCoder& code) override;
};

/// The sizes of a track's samples.
class SampleSizeBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "stsz";

    SampleSizeBox() : MP4BoxFull(TYPE) {}

    std::uint32_t sample_size = 0;  ///< of every sample; 0 when they are listed
    std::uint32_t sample_count = 0;
    std::vector<std::uint32_t> listSampleSize;

private:
    void Fields(FieldCoder& code) override;
};

/// The key frames of a track, counted from 1.
class SyncSampleBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "stss";

    SyncSampleBox() : MP4BoxFull(TYPE) {}

    std::uint32_t entry_count = 0;
    std::vector<std::uint32_t> listSampleNumber;

private:
    void Fields(FieldCoder& code) override;
};

/// How a track's samples are dealt to its chunks.
class SampleToChunkBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "stsc";

    SampleToChunkBox() : MP4BoxFull(TYPE) {}

    std::uint32_t entry_count = 0;
    std::vector<SampleToChunk> listSampleToChunk;

private:
    void Fields(FieldCoder& code) override;
};

/// Where a track's chunks lie in the file. It is written as "co64" when an offset needs more than 32 bits.
class ChunkOffsetBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "stco";
    static constexpr char kLargeType[] = "co64";

    ChunkOffsetBox() : MP4BoxFull(TYPE) {}

    std::uint32_t entry_count = 0;
    std::vector<std::uint64_t> listChunkOffset;

private:
    void Fields(FieldCoder& code) override;
};

/// Holds the sample entry, which tells a player how to decode the track.
class SampleDescriptionBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "stsd";

    SampleDescriptionBox() : MP4BoxFull(TYPE) {}

    /// Throws unless the video is H.264 or H.265 with usable parameter sets: nothing could play such a track.
    void AddVideoDescription(const StreamFormat& format);
    void AddAudioDescrition(const QString& sCommonName, int iBitrate, const std::optional<Bytes>& audioSpecificConfig);

    std::uint32_t entry_count = 1;
    AVCSampleEntry* aVCSampleEntry = nullptr;
    HEVCSampleEntry* hEVCSampleEntry = nullptr;
    AudioSampleEntryAAC* audioSampleEntryAAC = nullptr;

private:
    void Fields(FieldCoder& code) override;
    void LoadChildren(BoxReader& reader) override;
};

/// The index of a track's samples. `SampleLists` fills it for an ordinary file.
class SampleTableBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "stbl";

    SampleTableBox() : MP4Box(TYPE) {}

    /// The sample description, and the four tables that players demand even when all samples are in fragments.
    void Configure(Track track, const StreamFormat& format);
    /// Leaves only the sample description.
    void RemoveTables();

    SampleDescriptionBox* sampleDescriptionTalbe = nullptr;

private:
    /// Reads the description of a fragmented file; its empty tables are skipped.
    void LoadChildren(BoxReader& reader) override;
};

}  // namespace MP4
