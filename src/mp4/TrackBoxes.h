#pragma once

#include "mp4/StreamFormat.h"
#include "mp4/TimedBox.h"

namespace MP4 {

class SampleTableBox;

/// A track's identity, its picture size, and its length in the movie's time scale.
class TrackHeaderBox final : public TimedBox {
public:
    static constexpr char TYPE[] = "tkhd";

    TrackHeaderBox() : TimedBox(TYPE, 0x000007) {}

    /// `uiDuration` counts in the track's own time scale.
    void Configure(Track track, const StreamFormat& format, std::uint64_t uiDuration);

    std::uint32_t track_ID = 0;
    std::uint32_t reserveed = 0;
    std::array<std::uint32_t, 2> aui_reserved{};
    std::int16_t layer = 0;
    std::int16_t alternate_group = 0;
    std::int16_t volume = 0x0100;  ///< 8.8 fixed point
    std::uint16_t reserved2 = 0;
    std::array<std::int32_t, 9> matrix = kUnityMatrix;
    std::uint32_t width = 0;  ///< 16.16 fixed point
    std::uint32_t height = 0;

private:
    void Fields(FieldCoder& code) override;
};

/// A track's own time scale, and its length in it.
class MediaHeaderBox final : public TimedBox {
public:
    static constexpr char TYPE[] = "mdhd";

    MediaHeaderBox() : TimedBox(TYPE) {}

    void Configure(std::uint32_t uiTimeScale, std::uint64_t uiDuration);

    std::uint32_t timescale = 0;
    std::uint16_t pad_language = 0x15C7;  ///< "eng", five bits a letter
    std::uint16_t pre_defined = 0;

private:
    void Fields(FieldCoder& code) override;
};

/// Says whether a track is video or sound.
class HandlerReferenceBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "hdlr";
    static constexpr char kVideo[] = "vide";
    static constexpr char kSound[] = "soun";

    HandlerReferenceBox() : MP4BoxFull(TYPE) {}
    explicit HandlerReferenceBox(const QString& sHandlerType);

    QString sHandlerType() const { return PCLUtility::GetStringFromUintBigEndian(handler_type); }
    void SetHandlerType(const QString& sHandlerType);

    std::uint32_t pre_defined = 0;
    std::uint32_t handler_type = 0;
    std::array<std::uint32_t, 3> reserved{};
    QString name;

private:
    void Fields(FieldCoder& code) override;
};

/// Marks the media information of a video track.
class VideoMediaHeaderBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "vmhd";

    VideoMediaHeaderBox() : MP4BoxFull(TYPE, 0x000001) {}

    std::uint16_t graphicsmode = 0;
    std::array<std::uint16_t, 3> opcolor{};

private:
    void Fields(FieldCoder& code) override;
};

/// Marks the media information of a sound track.
class SoundMediaHeaderBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "smhd";

    SoundMediaHeaderBox() : MP4BoxFull(TYPE) {}

    std::int16_t balance = 0;
    std::uint16_t reserved = 0;

private:
    void Fields(FieldCoder& code) override;
};

/// Says, by its flag, that the media data is in this same file.
class DataEntryUrlBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "url ";

    DataEntryUrlBox() : MP4BoxFull(TYPE, 0x000001) {}
};

/// The places where media data lies; a new box has the one entry "this file".
class DataReferenceBox final : public MP4BoxFull {
public:
    static constexpr char TYPE[] = "dref";

    DataReferenceBox() : MP4BoxFull(TYPE), listDataEntryUrlBox{&Add<DataEntryUrlBox>()} {}

    std::vector<DataEntryUrlBox*> listDataEntryUrlBox;
    std::uint32_t entry_count = 1;

private:
    void Fields(FieldCoder& code) override;
    void LoadChildren(BoxReader& reader) override;
};

/// Holds the data reference.
class DataInformationBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "dinf";

    DataInformationBox() : MP4Box(TYPE), dataReferenceBox(&Add<DataReferenceBox>()) {}

    DataReferenceBox* dataReferenceBox;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// Holds a track's sample table and says where its data is.
class MediaInformationBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "minf";

    MediaInformationBox() : MP4Box(TYPE) {}

    void Configure(Track track, const StreamFormat& format);

    VideoMediaHeaderBox* videoMediaHeaderBox = nullptr;
    SoundMediaHeaderBox* soundMediaHeaderBox = nullptr;
    DataInformationBox* dataInformationBox = nullptr;
    SampleTableBox* sampleTableBox = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// The media of a track: its time scale, its kind and its samples.
class MediaBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "mdia";

    MediaBox() : MP4Box(TYPE) {}

    void Configure(Track track, const StreamFormat& format, std::uint64_t uiDuration);

    MediaHeaderBox* mediaHeaderBox = nullptr;
    HandlerReferenceBox* handlerRefereceBox = nullptr;
    MediaInformationBox* mediaInformationBox = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// One track of a movie.
class TrackBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "trak";

    TrackBox() : MP4Box(TYPE) {}

    /// Builds the whole subtree, with sample tables that are still empty: as a fragmented file needs them.
    /// `uiDuration` counts in the track's own time scale. Throws when `format` cannot describe the track.
    void Configure(Track track, const StreamFormat& format, std::uint64_t uiDuration = 0);

    /// Null when a box on the way down to it is missing.
    SampleTableBox* SampleTable() const;

    TrackHeaderBox* trackHeaderBox = nullptr;
    MediaBox* mediaBox = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
};

/// A duration in another time scale, rounded down; 0 when `uiFromScale` is 0.
std::uint64_t Rescale(std::uint64_t uiDuration, std::uint32_t uiFromScale, std::uint32_t uiToScale);

}  // namespace MP4
