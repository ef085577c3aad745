#pragma once

#include "mp4/MP4Box.h"

namespace MP4 {

/// The defaults for the samples in one track's fragments.
class TrackExtendsBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "trex";

    explicit TrackExtendsBox(std::uint32_t uiTrackID = 0, std::uint32_t uiDefaultDuration = 0);

    /// Sets the track and its default duration, and gives the other fields their defaults.
    void InitializeData(std::uint32_t uiTrackID, std::uint32_t uiDefaultDuration);

    std::uint32_t track_ID = 0;
    std::uint32_t default_sample_description_index = 1;
    std::uint32_t default_sample_duration = 0;
    std::uint32_t default_sample_size = 0;
    std::uint8_t sample_depends_on = 0;
    std::uint8_t sample_is_depended_on = 0;
    std::uint8_t sample_has_redundancy = 0;
    std::uint8_t sample_padding_value = 0;
    bool sample_is_difference_sample = true;
    std::uint16_t sample_degradation_priority = 0;

private:
    void Fields(FieldCoder& code) override;
};

/// Announces that a movie's samples are in fragments.
class MovieExtendsBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "mvex";

    MovieExtendsBox() : MP4Box(TYPE) {}
    explicit MovieExtendsBox(bool bHasAudio);

    std::vector<TrackExtendsBox*> listTrackExtendsBox;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// Numbers a fragment, from 1.
class MovieFragmentHeaderBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "mfhd";

    MovieFragmentHeaderBox() : MP4BoxFull(TYPE) {}

    std::uint32_t sequence_number = 0;

private:
    void Fields(FieldCoder& code) override;
};

/// Names the track of a track fragment, and where its data starts. The flags say which fields are in the file.
class TrackFragmentHeaderBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "tfhd";
    static constexpr std::uint32_t kBaseDataOffset = 0x000001;
    static constexpr std::uint32_t kSampleDescriptionIndex = 0x000002;
    static constexpr std::uint32_t kDefaultSampleDuration = 0x000008;
    static constexpr std::uint32_t kDefaultSampleSize = 0x000010;
    static constexpr std::uint32_t kDefaultSampleFlags = 0x000020;

    TrackFragmentHeaderBox() : MP4BoxFull(TYPE) {}

    std::uint32_t track_ID = 0;
    std::uint64_t base_data_offset = 0;
    std::uint32_t sample_description_index = 0;
    std::uint32_t default_sample_duration = 0;
    std::uint32_t default_sample_size = 0;
    std::uint32_t default_sample_flags = 0;

private:
    void Fields(FieldCoder& code) override;
};

/// Describes samples that lie one behind the other. The flags say which fields are in the file.
class TrackFragmentRunBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "trun";
    static constexpr std::uint32_t kDataOffset = 0x000001;
    static constexpr std::uint32_t kFirstSampleFlags = 0x000004;
    static constexpr std::uint32_t kSampleDuration = 0x000100;
    static constexpr std::uint32_t kSampleSize = 0x000200;
    static constexpr std::uint32_t kSampleFlags = 0x000400;
    static constexpr std::uint32_t kSampleCompositionTimeOffset = 0x000800;

    /// One sample of the run.
    struct SampleRun {
        static constexpr std::uint32_t kKeyFrame = 0x02000000;    ///< depends on no other sample
        static constexpr std::uint32_t kOtherFrame = 0x01010000;  ///< depends on others; no sync sample
        static constexpr std::uint32_t kNonSyncBit = 0x00010000;

        std::uint32_t sample_duration = 0;
        std::uint32_t sample_size = 0;
        std::uint32_t sample_flags = 0;
        std::int32_t sample_composition_time_offset = 0;  ///< may be negative in version 1

        bool operator==(const SampleRun&) const = default;
    };

    TrackFragmentRunBox() : MP4BoxFull(TYPE) {}

    /// Whether the entry at `uiIndex` is marked as a key frame, by its own flags or as the run's first sample.
    bool IsSyncSample(std::size_t uiIndex) const;

    std::uint32_t sample_count = 0;  ///< set by whoever fills the list
    std::int32_t data_offset = 0;
    std::uint32_t first_sample_flags = 0;
    std::vector<SampleRun> listSampleRun;

private:
    void Fields(FieldCoder& code) override;
};

/// One track's share of a fragment.
class TrackFragmentBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "traf";

    TrackFragmentBox() : MP4Box(TYPE) {}

    /// 0 without a header.
    std::uint32_t GetTrackID() const { return trackFragmentHeaderBox ? trackFragmentHeaderBox->track_ID : 0; }

    TrackFragmentHeaderBox* trackFragmentHeaderBox = nullptr;
    std::vector<TrackFragmentRunBox*> listTrackFragmentRunBox;
    bool bVideo = false;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// Describes the samples of the media data box that follows it.
class MovieFragmentBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "moof";

    MovieFragmentBox() : MP4Box(TYPE) {}

    /// The sum of the sample durations, in the track's time scale; 0 for no fragment.
    static std::int64_t GetDuration(const TrackFragmentBox* trackFragment);
    std::int64_t GetVideoDuration() const { return GetDuration(trackFragmentBoxVideo); }
    std::int64_t GetAudioDuration() const { return GetDuration(trackFragmentBoxAudio); }

    MovieFragmentHeaderBox* movieFragmentHeaderBox = nullptr;
    TrackFragmentBox* trackFragmentBoxVideo = nullptr;
    TrackFragmentBox* trackFragmentBoxAudio = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// The bytes of the samples: held in `listMediaData` or `listDataList`, or only counted in `iMediaDataSize`.
class MediaDataBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "mdat";

    MediaDataBox() : MP4Box(TYPE) {}

    /// Moves past the payload that follows `header` without reading it, and counts it in `iMediaDataSize`.
    void skipBody(BoxReader& reader, const BoxHeader& header);

    Bytes listMediaData;
    std::uint64_t iMediaDataSize = 0;  ///< payload that the caller writes behind the header

private:
    void Fields(FieldCoder& code) override;
    std::uint64_t AnnouncedLength() const override;
};

}  // namespace MP4
